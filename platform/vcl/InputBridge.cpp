/*
 * Turns Qt events into calls on the class library's controls, by two routes. A SurfaceWidget takes
 * its own mouse events, finds the control or graphic child under the pointer and remembers it from
 * press to release. The one shared event filter, put on widgets by Attach, handles keys, focus and
 * hints for them, and mouse buttons for native widgets. There the widget first gets the event
 * again, with the filter stepping aside, and the control hears of it afterwards. Both routes share
 * the key, shift and button mappings and DeliverMouseDown.
 */
#include "platform/vcl/InputBridge.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QToolTip>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/QtText.h"

namespace vcl {

// Letters, digits and function keys are runs in both numberings, so an offset carries over: Key_F5
// is Key_F1 + 4 and becomes VK_F1 + 4. The remaining keys are mapped one by one.
std::uint16_t VirtualKey(const QKeyEvent& event)
{
    const int k = event.key();
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return static_cast<std::uint16_t>('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return static_cast<std::uint16_t>('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return static_cast<std::uint16_t>(VK_F1 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; here it is plain VK_TAB, and the shift state tells
    // the direction.
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    default: return 0;
    }
}

// For a press, Qt's buttons include the one just pressed; for a release, they no longer include
// the one let go. Key events pass no buttons.
TShiftState ShiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState s;
    if (modifiers & Qt::ShiftModifier) s.insert(TShift::ssShift);
    if (modifiers & Qt::ControlModifier) s.insert(TShift::ssCtrl);
    if (modifiers & Qt::AltModifier) s.insert(TShift::ssAlt);
    if (buttons & Qt::LeftButton) s.insert(TShift::ssLeft);
    if (buttons & Qt::RightButton) s.insert(TShift::ssRight);
    if (buttons & Qt::MiddleButton) s.insert(TShift::ssMiddle);
    return s;
}

// Returns false for other buttons, such as back and forward, and leaves button unset; callers must
// then not read it.
bool ToMouseButton(Qt::MouseButton qt, TMouseButton& button)
{
    switch (qt) {
    case Qt::LeftButton: button = mbLeft; return true;
    case Qt::RightButton: button = mbRight; return true;
    case Qt::MiddleButton: button = mbMiddle; return true;
    default: return false;
    }
}

// Both mouse routes end here. On a double click the control gets DblClick first, then a MouseDown
// whose shift state includes ssDouble.
void DeliverMouseDown(TControl* target, TMouseButton button, TShiftState shift, int x, int y, bool doubleClick)
{
    if (doubleClick) {
        shift.insert(TShift::ssDouble);
        target->DblClick();
    }
    target->MouseDown(button, shift, x, y);
}

// ---------------------------------------------------------------- SurfaceWidget

SurfaceWidget::SurfaceWidget(QWidget* parent) : QWidget(parent)
{
    // Qt will not erase the background before a paint, so PaintSurface has to cover the whole area
    // shown.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves arrive only while a button is held down.
    setMouseTracking(false);
}

void SurfaceWidget::paintEvent(QPaintEvent*)
{
    if (TWinControl* control = TWinControl::FromWidget(this))
        control->DispatchPaint([&] { control->PaintSurface(this); });
}

// Graphic children have no widget of their own, so they are found by position, in client
// coordinates. With the client origin at (2, 20), a press at (30, 50) is client point (28, 30); a
// child at (10, 5) receives (18, 25). If no child is hit, the control itself receives the widget's
// point, (30, 50), with the origin not subtracted. Null when the widget belongs to no control.
TControl* SurfaceWidget::Target(QMouseEvent* event, int& x, int& y) const
{
    TWinControl* control = TWinControl::FromWidget(this);
    if (!control)
        return nullptr;
    const TPoint o = control->ClientOrigin();
    const QPoint p = event->position().toPoint();
    const int cx = p.x() - o.X, cy = p.y() - o.Y;
    if (TControl* g = control->GraphicControlAt(cx, cy)) {
        x = cx - g->Left();
        y = cy - g->Top();
        return g;
    }
    x = p.x();
    y = p.y();
    return control;
}

void SurfaceWidget::mousePressEvent(QMouseEvent* event)
{
    TMouseButton button;
    int x = 0, y = 0;
    TControl* target = Target(event, x, y);
    if (!target || !ToMouseButton(event->button(), button))
        return;
    // A graphic child is no TWinControl, so a press on one leaves the focus where it is.
    if (auto* win = dynamic_cast<TWinControl*>(target); win && win->CanFocus())
        win->SetFocus();
    capture_ = target;
    // Only a left press can end in a Click when the button is let go.
    clicked_ = button == mbLeft;
    DeliverMouseDown(target, button, ShiftState(event->modifiers(), event->buttons()), x, y, false);
}

void SurfaceWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    TMouseButton button;
    int x = 0, y = 0;
    TControl* target = Target(event, x, y);
    if (!target || !ToMouseButton(event->button(), button))
        return;
    capture_ = target;
    // Qt sends press, release, double click, release. The first release has already given the
    // Click, so the second must not give another.
    clicked_ = false;
    DeliverMouseDown(target, button, ShiftState(event->modifiers(), event->buttons()), x, y, true);
}

void SurfaceWidget::mouseReleaseEvent(QMouseEvent* event)
{
    TMouseButton button;
    if (!capture_ || !ToMouseButton(event->button(), button))
        return;
    TControl* target = capture_;
    // Cleared before the handlers below run, so that the capture is already over for whatever they
    // set off.
    capture_ = nullptr;
    // Coordinates relative to the captured control, wherever the pointer is now.
    TWinControl* control = TWinControl::FromWidget(this);
    const TPoint o = control->ClientOrigin();
    const QPoint p = event->position().toPoint();
    int x = p.x(), y = p.y();
    // The same two coordinate systems as in Target: a child's own corner, or the widget's point
    // for the control itself.
    if (target != control) {
        x = p.x() - o.X - target->Left();
        y = p.y() - o.Y - target->Top();
    }
    // The right and bottom edges are outside: at width 20, x from 0 to 19 counts.
    const bool inside = x >= 0 && y >= 0 && x < target->Width() && y < target->Height();
    // MouseUp comes before Click, and comes even when the pointer has left the control; Click then
    // stays out.
    target->MouseUp(button, ShiftState(event->modifiers(), event->buttons()), x, y);
    if (clicked_ && button == mbLeft && inside)
        target->Click();
    clicked_ = false;
}

void SurfaceWidget::mouseMoveEvent(QMouseEvent* event)
{
    int x = 0, y = 0;
    TControl* target = capture_ ? capture_ : Target(event, x, y);
    if (target)
        target->MouseMove(ShiftState(event->modifiers(), event->buttons()), x, y);
}

// ---------------------------------------------------------------- the filter on every widget

namespace {

// One instance watches every attached widget. Returning true keeps an event from the widget;
// returning false lets Qt go on with it.
class ControlFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        TWinControl* control = widget ? TWinControl::FromWidget(widget) : nullptr;
        // The last test lets through the event that HandledByTheWidget is sending again; without
        // it the resend would come back here without end.
        if (!control || !Application || event == passing_)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            // A key the focused widget left unhandled travels on to its parents: it was heard once.
            if (widget != QApplication::focusWidget())
                return false;
            return KeyPress(control, static_cast<QKeyEvent*>(event));
        case QEvent::FocusIn:
            // Inner widgets of a control get focus events too; only those of its main widget count
            // as entering or leaving the control.
            if (widget == control->Handle())
                control->DoEnter();
            return false;
        case QEvent::FocusOut:
            if (widget == control->Handle())
                control->DoExit();
            return false;
        case QEvent::ToolTip: return ToolTip(widget, control, static_cast<QHelpEvent*>(event));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A scroll bar is the frame's, not the control's: a click on it is no click on the list.
            if (dynamic_cast<SurfaceWidget*>(widget) || qobject_cast<QScrollBar*>(widget))
                return false;
            return NativeMousePress(widget, control, static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            if (dynamic_cast<SurfaceWidget*>(widget) || qobject_cast<QScrollBar*>(widget))
                return false;
            return NativeMouseRelease(widget, control, static_cast<QMouseEvent*>(event));
        default: return false;
        }
    }

private:
    // The order decides who gets a key: help and closing first, then the form if it previews keys,
    // then the control, then the form's dialog keys. The first to return true ends it, and the
    // native widget never sees the key. If none does, the widget handles it as usual.
    static bool KeyPress(TWinControl* control, QKeyEvent* event)
    {
        std::uint16_t key = VirtualKey(*event);
        if (key == 0)
            return false;
        const TShiftState shift = ShiftState(event->modifiers());
        // Only a bare F1 asks for help; with a modifier it goes on as an ordinary key.
        if (key == VK_F1 && event->modifiers() == Qt::NoModifier) {
            Application->HelpForControl(control);
            return true;
        }
        TForm* form = control->ParentForm();
        // Alt+F4 closes the window, also where no window manager takes it first.
        if (key == VK_F1 + 3 && event->modifiers() == Qt::AltModifier) {
            // The key is used up even when the control has no form to close.
            if (form)
                form->SystemCloseRequest();
            return true;
        }
        // When the form itself has the focus it is the control below, and would otherwise be
        // offered the key twice.
        if (form && form != control && form->KeyPreview() && form->KeyDown(key, shift))
            return true;
        if (control->KeyDown(key, shift))
            return true;
        return form && form->DialogKey(control, key);
    }

    static bool ToolTip(QWidget* widget, TWinControl* control, QHelpEvent* event)
    {
        // A hint belongs to the graphic child under the pointer if there is one, otherwise to the
        // control.
        TControl* target = control;
        if (dynamic_cast<SurfaceWidget*>(widget)) {
            const TPoint o = control->ClientOrigin();
            if (TControl* g = control->GraphicControlAt(event->pos().x() - o.X, event->pos().y() - o.Y))
                target = g;
        }
        const std::string hint = target->ShowHint() ? target->EffectiveHint() : std::string();
        // An empty hint also takes down a tip still showing from another control.
        if (hint.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(event->globalPos(), ToQString(hint), widget);
        return true;
    }

    // A native widget handles its own press first (a list selects the item under the pointer),
    // through every filter it has (a scroll area's viewport is served by one), then the control
    // hears of it. The press is sent again with this filter stepping aside for it.
    static bool HandledByTheWidget(QWidget* widget, QEvent* event)
    {
        // Handling one press may send another before it returns. Saving the outer event lets the
        // nested one step aside in turn: passing_ goes from A to B and back to A.
        QEvent* outer = passing_;
        passing_ = event;
        QCoreApplication::sendEvent(widget, event);
        passing_ = outer;
        return true;
    }

    static bool NativeMousePress(QWidget* widget, TWinControl* control, QMouseEvent* event)
    {
        TMouseButton button;
        if (!ToMouseButton(event->button(), button))
            return false;
        // The control expects points relative to its main widget, not to the inner one that was
        // hit: (10, 5) in a viewport placed at (2, 2) becomes (12, 7). The point and shift state
        // are taken before the widget handles the event, since it may be gone afterwards.
        const QPoint p = widget->mapTo(control->Handle(), event->position().toPoint());
        const bool isDouble = event->type() == QEvent::MouseButtonDblClick;
        const TShiftState shift = ShiftState(event->modifiers(), event->buttons());
        QPointer<QWidget> alive(widget);
        HandledByTheWidget(widget, event);
        // If handling the press destroyed the widget, its control may have gone with it, so
        // nothing is delivered.
        if (alive)
            DeliverMouseDown(control, button, shift, p.x(), p.y(), isDouble);
        // The widget has had the event already; returning false would give it the same press a
        // second time.
        return true;
    }

    // Follows the press: widget first, then MouseUp, and only if the widget survived. No Click is
    // raised from here.
    static bool NativeMouseRelease(QWidget* widget, TWinControl* control, QMouseEvent* event)
    {
        TMouseButton button;
        if (!ToMouseButton(event->button(), button))
            return false;
        const QPoint p = widget->mapTo(control->Handle(), event->position().toPoint());
        const TShiftState shift = ShiftState(event->modifiers(), event->buttons());
        QPointer<QWidget> alive(widget);
        HandledByTheWidget(widget, event);
        if (alive)
            control->MouseUp(button, shift, p.x(), p.y());
        return true;
    }

    // The event being sent again, or null. It is only compared by address, never read through.
    static inline QEvent* passing_ = nullptr;
};

// Made at first use and never deleted, so it is still there for widgets destroyed late, at exit.
ControlFilter& Filter()
{
    static ControlFilter* filter = new ControlFilter();
    return *filter;
}

} // namespace

namespace widgets {

// Covers the widget and all descendants it has now; children created later need another call.
// Calling again is harmless, as Qt keeps a filter once per object and moves it to the front. The
// filter installed last runs first, so this one sees an event before those the widget already had.
void Attach(QWidget* widget)
{
    widget->installEventFilter(&Filter());
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(&Filter());
}

} // namespace widgets

} // namespace vcl
