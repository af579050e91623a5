/*
 * Answers size questions from the test size where set, else from the primary screen, else 640 by
 * 480.
 */
#include "platform/vcl/Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace vcl {

TScreen* Screen = nullptr;

int TScreen::Width() const
{
    if (testWidth_ > 0)
        return testWidth_;
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 640;
}

int TScreen::Height() const
{
    if (testHeight_ > 0)
        return testHeight_;
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 480;
}

TRect TScreen::WorkArea() const
{
    // One test side is enough to ignore the desktop's panels.
    if (testWidth_ > 0 || testHeight_ > 0)
        return {0, 0, Width(), Height()};
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s)
        return {0, 0, Width(), Height()};
    const QRect area = s->availableGeometry();
    // Right and bottom lie one past the last pixel; QRect's right() would be one less.
    return {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

} // namespace vcl
