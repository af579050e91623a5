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

} // namespace vcl
