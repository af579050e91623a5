#pragma once
// Helpers for tests that drive real forms the way a user does: a form read from description text,
// what a control shows on the screen, clicks at a control's points and keys into the focus, and
// answers to the modal windows that appear while the code under test runs.
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/vcl/FormLoader.h"
#include "platform/vcl/Forms.h"

namespace testkit {

// A form built from description text. The handlers that the description names are registered by
// `handlers` before it is read; OnCreate runs after it, as a program's form does.
class DescribedForm : public vcl::TForm {
public:
    explicit DescribedForm(const std::string& description,
                           const std::function<void(DescribedForm&)>& handlers = {},
                           vcl::TComponent* owner = nullptr)
        : TForm(owner)
    {
        if (handlers)
            handlers(*this);
        vcl::LoadFormDescriptionText(*this, description, "test form");
        if (OnCreate)
            vcl::Application->Dispatch([&] { OnCreate(this); });
    }

    // The component of that name; throws when there is none of that class.
    template <class T>
    T& Get(const std::string& name) const
    {
        auto* c = dynamic_cast<T*>(FindComponent(name));
        if (!c)
            throw std::runtime_error("the form has no " + name + " of the class asked for");
        return *c;
    }

    // Shows the form and waits until it is on the screen and active.
    void ShowOnScreen()
    {
        Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Handle()));
        QApplication::setActiveWindow(Handle());
        EXPECT_TRUE(QTest::qWaitForWindowActive(Handle()));
    }
};

// The widget that shows a control and the control's point (x, y) in that widget's coordinates:
// a windowed control's own widget, a graphic control's parent's.
inline std::pair<QWidget*, QPoint> Showing(vcl::TControl& control, int x, int y)
{
    if (auto* win = dynamic_cast<vcl::TWinControl*>(&control))
        return {win->Handle(), QPoint(x, y)};
    vcl::TWinControl* parent = control.Parent();
    if (!parent)
        throw std::runtime_error("a graphic control without a parent shows nowhere");
    const vcl::TPoint o = parent->ClientOrigin();
    return {parent->Handle(), QPoint(o.X + control.Left() + x, o.Y + control.Top() + y)};
}

// What the control shows now, over its own rectangle, as the screen would show it (children and
// the graphic controls painted on it included).
inline QImage Snapshot(vcl::TControl& control)
{
    const auto [widget, origin] = Showing(control, 0, 0);
    const QImage whole = widget->grab().toImage();
    return whole.copy(QRect(origin, QSize(control.Width(), control.Height())));
}

inline vcl::TColor PixelOf(const QImage& shot, int x, int y)
{
    if (!shot.valid(x, y))
        return vcl::clInvalid;
    return vcl::FromQRgb(shot.pixel(x, y));
}

inline vcl::TColor Pixel(vcl::TControl& control, int x, int y)
{
    return PixelOf(Snapshot(control), x, y);
}

// A mouse click at the control's point (x, y), delivered to the innermost widget there.
inline void Click(vcl::TControl& control, int x, int y, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    auto [widget, point] = Showing(control, x, y);
    if (QWidget* child = widget->childAt(point)) {
        point = child->mapFrom(widget, point);
        widget = child;
    }
    QTest::mouseClick(widget, button, modifiers, point);
}

// Gives the control the keyboard focus, in its window made active, as a user's click would.
inline void Focus(vcl::TWinControl& control)
{
    QWidget* window = control.Handle()->window();
    QApplication::setActiveWindow(window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    control.SetFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return control.Focused(); }, 2000)) << control.Name() << " did not take the focus";
}

// A key pressed and released into the widget that has the keyboard focus.
inline void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus) {
        ADD_FAILURE() << "no widget has the keyboard focus";
        return;
    }
    QTest::keyClick(focus, key, modifiers);
}

// Runs `run`, which opens a modal window and runs its loop. When the first modal window shows,
// `answer` gets it and is to close it. A modal window still open after timeoutMs fails the test
// and is closed, so that the test ends. Returns whether a modal window showed.
inline bool WhenModal(const std::function<void()>& run, const std::function<void(QWidget*)>& answer, int timeoutMs = 5000)
{
    bool shown = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (shown || !modal || !modal->isVisible())
            return;
        shown = true;
        answer(modal);
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        ADD_FAILURE() << "a modal window stayed open: " << modal->windowTitle().toStdString();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(0);
        else
            modal->close();
    });
    poll.start();
    deadline.start(timeoutMs);
    run();
    return shown;
}

struct MessageBoxSeen {
    bool shown = false;
    std::string objectName;
    std::string title;
    std::string text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Runs `run`; reads the first message box that shows, then presses its button captioned `button`
// ("&" marks left out), or else its default button, its escape button or its only button.
inline MessageBoxSeen AnswerMessageBox(const std::function<void()>& run, const std::string& button = {})
{
    MessageBoxSeen seen;
    WhenModal(run, [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            ADD_FAILURE() << "the modal window is not a message box: " << modal->windowTitle().toStdString();
            modal->close();
            return;
        }
        seen = {true, box->objectName().toStdString(), box->windowTitle().toStdString(), box->text().toStdString(), box->icon()};
        QAbstractButton* press = nullptr;
        for (QAbstractButton* b : box->buttons())
            if (!button.empty() && b->text().remove('&').toStdString() == button)
                press = b;
        if (!press && button.empty()) {
            press = box->defaultButton() ? static_cast<QAbstractButton*>(box->defaultButton()) : box->escapeButton();
            if (!press && box->buttons().size() == 1)
                press = box->buttons().front();
        }
        if (!press) {
            ADD_FAILURE() << "the message box has no button " << button;
            box->done(0);
            return;
        }
        press->click();
    });
    return seen;
}

} // namespace testkit
