/*
 * Describes forms, panels and the controls without widgets to screen readers through Qt's
 * accessibility interfaces. Factory() gives each surface widget a SurfaceAccessible, which lists
 * Qt's own child widgets first and then the graphic controls, each wrapped in a GraphicAccessible
 * registered by hand and remembered in GraphicIds(). Those wrappers look their control up again
 * for each question, since it may be freed while Qt still holds the interface. Other widgets get
 * their names and descriptions from DescribeControls(), which shares AccessibleName() with the
 * wrappers.
 */
#include "platform/vcl/Accessibility.h"

#include <functional>
#include <map>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "platform/vcl/Application.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/InputBridge.h"
#include "platform/vcl/QtText.h"
#include "platform/vcl/StdCtrls.h"

namespace vcl {

namespace {

// How far a label may sit from the control it names, above it or left of it.
constexpr int kLabelReach = 12;

// Drops each mark and keeps the character after it unread, so "&Save" gives "Save" and "A && B"
// gives "A & B". An ampersand at the very end marks nothing and stays.
std::string WithoutAccessMarks(const std::string& caption)
{
    std::string text;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        text += caption[i];
    }
    return text;
}

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Depth first, a parent before its children. The visitor cannot end the walk, so one that has its
// answer must ignore the remaining calls itself.
void ForEachControl(const TWinControl& parent, const std::function<void(TControl&)>& visit)
{
    for (TControl* c : parent.Controls()) {
        visit(*c);
        if (auto* w = dynamic_cast<TWinControl*>(c))
            ForEachControl(*w, visit);
    }
}

// The control's rectangle in its form's client area.
TRect FormRect(const TControl& control)
{
    int x = control.Left(), y = control.Top();
    // The walk ends at the form without adding the form's own origin, which makes the result
    // relative to its client area. A control at Left 5 in a panel at Left 100 whose client origin
    // is 2 comes out at x = 107.
    for (const TWinControl* p = control.Parent(); p && !dynamic_cast<const TForm*>(p); p = p->Parent()) {
        const TPoint origin = p->ClientOrigin();
        x += p->Left() + origin.X;
        y += p->Top() + origin.Y;
    }
    return {x, y, x + control.Width(), y + control.Height()};
}

// A label whose caption ends in a colon names the control it was made for, or the control just
// below it or just right of it.
const TCustomLabel* NamingLabel(const TControl& control)
{
    const TForm* form = control.ParentForm();
    if (!form)
        return nullptr;
    const TRect r = FormRect(control);
    const TCustomLabel* best = nullptr;
    // One more than the reach, so that the strict comparison below accepts a gap of 12 and refuses
    // 13. A label tied to the control by FocusControl sets it to -1, which no distance can beat
    // and which makes the remaining visits return at once.
    int bestGap = kLabelReach + 1;
    ForEachControl(*form, [&](TControl& c) {
        auto* label = dynamic_cast<const TCustomLabel*>(&c);
        if (!label || label->Caption().empty() || label->Caption().back() != ':' || bestGap < 0)
            return;
        if (label->FocusControl() == &control) {
            best = label;
            bestGap = -1;
            return;
        }
        const TRect l = FormRect(*label);
        int gap;
        // The label must share some column with the control and end at or above its top: a bottom
        // of 40 over a top of 44 is a gap of 4. The other branch is the same test turned sideways,
        // for a label on the left. Labels that overlap the control in both directions fit neither.
        if (l.Left < r.Right && l.Right > r.Left && l.Bottom <= r.Top)
            gap = r.Top - l.Bottom;
        else if (l.Top < r.Bottom && l.Bottom > r.Top && l.Right <= r.Left)
            gap = r.Left - l.Right;
        else
            return;
        // At equal gaps the label visited first is kept.
        if (gap < bestGap) {
            best = label;
            bestGap = gap;
        }
    });
    return best;
}

bool Pressable(const TControl& control)
{
    return control.OnClick || control.OnMouseDown;
}

// Forms and panels: a window (a dialog for a modal form with a dialog's border), a panel; their
// graphic controls follow their widgets as children.
class SurfaceAccessible : public QAccessibleWidget {
public:
    SurfaceAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text t) const override
    {
        TWinControl* control = Control();
        // A name set on the widget itself takes precedence over the caption, and the base class
        // returns it.
        if (t == QAccessible::Name && control && widget()->accessibleName().isEmpty())
            return ToQString(WithoutAccessMarks(control->Caption()));
        return QAccessibleWidget::text(t);
    }
    QAccessible::Role role() const override
    {
        auto* form = dynamic_cast<TForm*>(Control());
        // Worked out at each call rather than in Factory(), so it follows the border style and
        // main form of the moment. The application's main form stays a window even with a dialog's
        // border.
        if (form && form->BorderStyle() == bsDialog && Application && Application->MainForm() != form)
            return QAccessible::Dialog;
        return QAccessibleWidget::role();
    }
    // Graphic controls are numbered after the base class's children: with 3 widgets, the first
    // graphic is child 3. child() and indexOfChild() must keep to the same numbering.
    int childCount() const override { return QAccessibleWidget::childCount() + static_cast<int>(Graphics().size()); }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    TWinControl* Control() const
    {
        // Null unless the control still has this very widget as its handle; the callers then fall
        // back on Qt's answers for a plain widget.
        TWinControl* control = TWinControl::FromWidget(widget());
        return control && control->HandleAllocated() && control->Handle() == widget() ? control : nullptr;
    }
    std::vector<TControl*> Graphics() const;
};

// A graphic control, which has no widget of its own: Qt keeps it by the id it was registered
// under, and asks whether it is still there before it reads it.
class GraphicAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    GraphicAccessible(QWidget* parent, const TControl* control) : parent_(parent), control_(control) {}

    // The control while its parent still holds it, or null.
    TControl* Control() const
    {
        TWinControl* parent = parent_ ? TWinControl::FromWidget(parent_) : nullptr;
        if (!parent)
            return nullptr;
        // Compares addresses without reading through control_, which may point to a freed control.
        // The other methods must go through here and check for null before they touch the control.
        for (TControl* c : parent->Controls())
            if (c == control_)
                return c;
        return nullptr;
    }

    bool isValid() const override { return Control() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent_ ? parent_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return parent_ ? QAccessible::queryAccessibleInterface(parent_.data()) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override
    {
        const TControl* control = Control();
        if (!control)
            return {};
        switch (t) {
        case QAccessible::Name:
            // An image goes by its picture's file name; its caption, hint and any label nearby are
            // not consulted.
            if (auto* image = dynamic_cast<const TImage*>(control))
                return ToQString(const_cast<TImage*>(image)->Picture().FileName());
            return ToQString(AccessibleName(*control));
        case QAccessible::Description:
            return ToQString(Trimmed(control->Hint()));
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        const TControl* control = Control();
        if (!control)
            return {};
        const TPoint origin = control->Parent()->ClientOrigin();
        // The control's position counts from its parent's client area, so the client origin is
        // added to reach the parent widget's coordinates before Qt maps them to the screen.
        const QPoint at = parent_->mapToGlobal(QPoint(origin.X + control->Left(), origin.Y + control->Top()));
        return {at, QSize(control->Width(), control->Height())};
    }

    QAccessible::Role role() const override
    {
        const TControl* control = Control();
        // Tested before Pressable(), so an image with a click handler is still reported as a
        // graphic, though interface_cast() offers its press action.
        if (dynamic_cast<const TImage*>(control))
            return QAccessible::Graphic;
        if (control && Pressable(*control))
            return QAccessible::Button;
        return QAccessible::StaticText;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const TControl* control = Control();
        if (!control) {
            state.invalid = true;
            return state;
        }
        state.invisible = !control->Showing();
        state.disabled = !control->Enabled();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        const TControl* control = Control();
        // The cast matters: the class has two bases, and the caller reads the untyped pointer as
        // the action interface, so it must point to that part of the object. Null tells Qt that
        // the control has no actions.
        if (t == QAccessible::ActionInterface && control && Pressable(*control))
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override
    {
        if (name != pressAction() || !parent_)
            return;
        // As a click of the left button in its middle; later, from the event loop: what the click
        // opens (a modal dialog) would hold the screen reader's call until it closed.
        QMetaObject::invokeMethod(
            parent_.data(),
            [this] {
                // Checked now rather than when the press was asked for, as the control may have
                // been removed, hidden or disabled in between.
                TControl* control = Control();
                if (!control || !control->Showing() || !control->Enabled())
                    return;
                const int x = control->Width() / 2, y = control->Height() / 2;
                DeliverMouseDown(control, mbLeft, {}, x, y, false);
                // Each handler may free the control, so it is looked up again before the next
                // step, and the rest of the click is dropped once it is gone.
                if ((control = Control())) {
                    control->MouseUp(mbLeft, {}, x, y);
                    if ((control = Control()))
                        control->Click();
                }
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<QWidget> parent_;
    const TControl* control_;
};

// The registered interface of each graphic control, by control.
std::map<const TControl*, QAccessible::Id>& GraphicIds()
{
    static std::map<const TControl*, QAccessible::Id> ids;
    return ids;
}

QAccessibleInterface* GraphicInterface(QWidget* parent, const TControl* control)
{
    auto& ids = GraphicIds();
    // One interface is kept per control, so that repeated questions about a child get the same
    // object and not a new registration each time.
    if (auto it = ids.find(control); it != ids.end()) {
        QAccessibleInterface* known = QAccessible::accessibleInterface(it->second);
        // A control moved to another parent fails here as well, because its interface searches the
        // old parent's list; it then gets a new one under the new parent.
        if (known && known->isValid())
            return known;
        // A control made where a freed one was.
        if (known)
            QAccessible::deleteAccessibleInterface(it->second);
        ids.erase(it);
    }
    auto* made = new GraphicAccessible(parent, control);
    // Registering hands the object over to Qt, which is why a stale one is removed through
    // deleteAccessibleInterface() and not with delete.
    ids[control] = QAccessible::registerAccessibleInterface(made);
    return made;
}

std::vector<TControl*> SurfaceAccessible::Graphics() const
{
    // Labels and images are listed whether or not they react to the mouse, other graphic controls
    // only when they can be pressed. The list is built afresh at each call, so an index holds only
    // until the controls or their handlers change.
    std::vector<TControl*> graphics;
    if (TWinControl* control = Control())
        for (TControl* c : control->Controls())
            if (dynamic_cast<TCustomLabel*>(c) || dynamic_cast<TImage*>(c) || (dynamic_cast<TGraphicControl*>(c) && Pressable(*c)))
                graphics.push_back(c);
    return graphics;
}

QAccessibleInterface* SurfaceAccessible::child(int index) const
{
    const int widgets = QAccessibleWidget::childCount();
    if (index < widgets)
        return QAccessibleWidget::child(index);
    const std::vector<TControl*> graphics = Graphics();
    const std::size_t i = static_cast<std::size_t>(index - widgets);
    return i < graphics.size() ? GraphicInterface(widget(), graphics[i]) : nullptr;
}

int SurfaceAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (auto* graphic = dynamic_cast<const GraphicAccessible*>(child)) {
        const std::vector<TControl*> graphics = Graphics();
        // A wrapper whose control is gone yields null here, which matches no entry, and the result
        // is -1.
        for (std::size_t i = 0; i < graphics.size(); ++i)
            if (graphics[i] == graphic->Control())
                return QAccessibleWidget::childCount() + static_cast<int>(i);
        return -1;
    }
    return QAccessibleWidget::indexOfChild(child);
}

QAccessibleInterface* Factory(const QString&, QObject* object)
{
    auto* surface = dynamic_cast<SurfaceWidget*>(object);
    // Null leaves the object to Qt's other factories, which serve the ordinary widgets.
    if (!surface)
        return nullptr;
    TWinControl* control = TWinControl::FromWidget(surface);
    if (!control || !control->HandleAllocated() || control->Handle() != surface)
        return nullptr;
    if (dynamic_cast<TForm*>(control))
        return new SurfaceAccessible(surface, QAccessible::Window);
    if (dynamic_cast<TPanel*>(control))
        return new SurfaceAccessible(surface, QAccessible::Pane);
    return new SurfaceAccessible(surface, QAccessible::Client);
}

} // namespace

void InstallAccessibility()
{
    // The initializer of a static runs once, so repeated calls install a single factory.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

std::string AccessibleName(const TControl& control)
{
    // The control's own caption comes first, then the label that names it, then its hint; with
    // none of them the name is empty.
    if (!control.Caption().empty())
        return WithoutAccessMarks(control.Caption());
    if (const TCustomLabel* label = NamingLabel(control)) {
        const std::string caption = WithoutAccessMarks(label->Caption());
        // Cuts the colon, which NamingLabel() guarantees is the last character and which survives
        // the removal of the marks: "&Name:" becomes "Name". The text is therefore not empty and
        // the subtraction cannot wrap.
        return Trimmed(caption.substr(0, caption.size() - 1));
    }
    return Trimmed(control.Hint());
}

void DescribeControls(TForm& form)
{
    // Names found through labels depend on the layout at this moment, so the controls must be in
    // place before the call, and later moves or caption changes need another one. Graphic controls
    // are passed over, as their wrappers work out the name when asked.
    ForEachControl(form, [](TControl& c) {
        auto* control = dynamic_cast<TWinControl*>(&c);
        if (!control || dynamic_cast<TPanel*>(control))
            return;
        QWidget* widget = control->Handle();
        // A control with a caption gets no fixed name, which would otherwise hide later changes of
        // the caption from SurfaceAccessible::text().
        if (control->Caption().empty())
            widget->setAccessibleName(ToQString(AccessibleName(*control)));
        widget->setAccessibleDescription(ToQString(Trimmed(control->Hint())));
    });
}

} // namespace vcl
