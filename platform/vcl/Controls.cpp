/*
 * Keeps the tree of controls, their properties and their Qt widgets in step. Setters store a value
 * and then call a Changed hook, which windowed controls use to update a widget that already
 * exists. Colour, font and hint switch flow down to the children that still follow their parent.
 * Handle creates a widget on demand, the parent's first. Graphic children pass repaint requests up
 * to the parent, whose PaintSurface draws its own face and then them into one image before copying
 * it to the widget.
 */
#include "platform/vcl/Controls.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

#include <QPainter>
#include <QPointer>
#include <QWidget>

#include "platform/vcl/Dispatch.h"
#include "platform/vcl/InputBridge.h"

namespace vcl {

// ---------------------------------------------------------------- TControl

TControl::TControl(TComponent* owner) : TComponent(owner)
{
    // Font() hands out a mutable reference, so this callback is how the control learns of changes
    // made through it.
    font_.OnChange = [this] { FontObjectChanged(); };
}

TControl::~TControl()
{
    if (parent_)
        parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_)
        return;
    if (parent_)
        parent_->RemoveControl(this);
    // Set before InsertControl, because creating and placing a windowed child's widget reads
    // Parent().
    parent_ = parent;
    if (parent_) {
        parent_->InsertControl(this);
        if (parentFont_)
            AdoptFont(parent_->Font());
        if (parentColor_)
            AdoptColor(parent_->Color());
        if (parentShowHint_)
            showHint_ = parent_->ShowHint();
    }
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // Clamped before the comparison, so asking for -5 on a control of width 0 counts as no change.
    width = std::max(0, width);
    height = std::max(0, height);
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    Invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    BoundsChanged();
    Invalidate();
    // The parent puts an aligned control back in its place. When the parent's own layout made this
    // call, aligning_ stops it from starting again.
    if (align_ != alNone && parent_)
        parent_->AlignControls();
}

void TControl::SetClientWidth(int v)
{
    // Adds the frame to the requested client size: with width 200 and client width 196, asking for
    // 100 sets the width to 104.
    SetWidth(v + (width_ - ClientWidth()));
}

void TControl::SetClientHeight(int v)
{
    SetHeight(v + (height_ - ClientHeight()));
}

void TControl::SetVisible(bool v)
{
    if (v == visible_)
        return;
    // TControl::Invalidate ignores a hidden control, so the request goes out before hiding but
    // after showing.
    if (!v)
        Invalidate();
    visible_ = v;
    VisibleChanged();
    if (v)
        Invalidate();
}

bool TControl::Showing() const
{
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->visible_)
            return false;
    return true;
}

void TControl::SetEnabled(bool v)
{
    if (v == enabled_)
        return;
    enabled_ = v;
    EnabledChanged();
}

void TControl::SetCaption(const std::string& v)
{
    if (v == caption_)
        return;
    caption_ = v;
    TextChanged();
}

void TControl::SetAlign(TAlign v)
{
    if (v == align_)
        return;
    align_ = v;
    if (parent_)
        parent_->AlignControls();
}

void TControl::SetColor(TColor v)
{
    // Setting a colour ends following the parent, even when the colour itself stays the same.
    parentColor_ = false;
    if (v == color_)
        return;
    color_ = v;
    ColorChanged();
    if (auto* self = dynamic_cast<TWinControl*>(this))
        for (TControl* child : self->Controls())
            child->ParentColorChanged();
}

void TControl::AdoptColor(TColor color)
{
    // SetColor clears parentColor_, so the switch is saved and put back around it.
    const bool keep = parentColor_;
    SetColor(color);
    parentColor_ = keep;
}

void TControl::SetParentColor(bool v)
{
    parentColor_ = v;
    if (v && parent_)
        AdoptColor(parent_->Color());
}

void TControl::ParentColorChanged()
{
    if (parentColor_ && parent_)
        AdoptColor(parent_->Color());
}

void TControl::FontObjectChanged()
{
    if (!adopting_)
        parentFont_ = false;
    FontChanged();
    if (auto* self = dynamic_cast<TWinControl*>(this))
        for (TControl* child : self->Controls())
            child->ParentFontChanged();
}

void TControl::AdoptFont(const TFont& font)
{
    // Tells FontObjectChanged that this change comes from the parent; otherwise it would turn
    // parentFont_ off.
    adopting_ = true;
    font_.Assign(font);
    adopting_ = false;
}

void TControl::SetParentFont(bool v)
{
    parentFont_ = v;
    if (v && parent_)
        AdoptFont(parent_->Font());
}

void TControl::ParentFontChanged()
{
    if (parentFont_ && parent_)
        AdoptFont(parent_->Font());
}

void TControl::SetShowHint(bool v)
{
    parentShowHint_ = false;
    if (v == showHint_)
        return;
    showHint_ = v;
    ShowHintChanged();
    if (auto* self = dynamic_cast<TWinControl*>(this))
        for (TControl* child : self->Controls())
            child->ParentShowHintChanged();
}

void TControl::SetParentShowHint(bool v)
{
    parentShowHint_ = v;
    if (v && parent_) {
        showHint_ = parent_->ShowHint();
        ShowHintChanged();
    }
}

void TControl::ParentShowHintChanged()
{
    if (!parentShowHint_ || !parent_)
        return;
    showHint_ = parent_->ShowHint();
    ShowHintChanged();
    if (auto* self = dynamic_cast<TWinControl*>(this))
        for (TControl* child : self->Controls())
            child->ParentShowHintChanged();
}

std::string TControl::EffectiveHint() const
{
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->hint_.empty())
            return c->hint_;
    return {};
}

void TControl::Invalidate()
{
    if (parent_ && Visible())
        parent_->Invalidate();
}

void TControl::Repaint()
{
    if (parent_ && Visible())
        parent_->Repaint();
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    Raise(OnMouseDown, this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    Raise(OnMouseUp, this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
    Raise(OnMouseMove, this, shift, x, y);
}

void TControl::Click()
{
    Raise(OnClick, this);
}

void TControl::DblClick()
{
    Raise(OnDblClick, this);
}

// ---------------------------------------------------------------- TGraphicControl

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner)
{
    // No parent exists yet, so this only sets the switch; the colour arrives with SetParent.
    SetParentColor(true);
}

void TGraphicControl::PaintOn(QImage& surface, QPoint origin, QRect clip)
{
    canvas_.Bind(&surface, origin, clip);
    // Each paint starts from the control's own font, whatever an earlier Paint left on the canvas.
    canvas_.Font().Assign(Font());
    try {
        Paint();
    } catch (...) {
        canvas_.Unbind();  // the surface may go before the next paint
        throw;
    }
    canvas_.Unbind();
}

// ---------------------------------------------------------------- TWinControl

namespace {
const char* const kControlProperty = "vclControl";
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner)
{
}

TWinControl::~TWinControl()
{
    // Children may outlive this control. Without a parent pointer, their destructors do not call
    // RemoveControl on a destroyed object.
    for (TControl* child : controls_)
        child->parent_ = nullptr;
    controls_.clear();
    if (widget_) {
        // Cleared first, so that FromWidget cannot return this half-destroyed control while the
        // widget is being deleted.
        widget_->setProperty(kControlProperty, QVariant());
        delete widget_;
    }
}

TWinControl* TWinControl::FromWidget(const QWidget* widget)
{
    // Climbs from inner widgets to the nearest one that carries a control.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kControlProperty);
        if (v.isValid())
            return static_cast<TWinControl*>(v.value<void*>());
    }
    return nullptr;
}

QWidget* TWinControl::Handle()
{
    if (!widget_) {
        QWidget* parentWidget = Parent() ? Parent()->Handle() : nullptr;
        widget_ = CreateWidget(parentWidget);
        // Stored as a TWinControl pointer because FromWidget casts the void pointer back to
        // exactly that type.
        widget_->setProperty(kControlProperty, QVariant::fromValue<void*>(this));
        widgets::Attach(widget_);
        InitWidget();
    }
    return widget_;
}

QWidget* TWinControl::CreateWidget(QWidget* parentWidget)
{
    return new SurfaceWidget(parentWidget);
}

void TWinControl::InitWidget()
{
    QWidget* w = widget_;
    w->setFont(Font().ToQFont());
    w->setEnabled(Enabled());
    w->setFocusPolicy(tabStop_ ? Qt::StrongFocus : (CanFocus() ? Qt::ClickFocus : Qt::NoFocus));
    PlaceWidget();
    // A widget without a parent is a window of its own in Qt, so it is not shown here.
    if (Parent())
        w->setVisible(Visible());
}

void TWinControl::PlaceWidget()
{
    if (!widget_ || !Parent())
        return;
    // Child positions count from the client origin: with an origin of 2, Left 10 puts the widget
    // at x 12.
    const TPoint o = Parent()->ClientOrigin();
    widget_->setGeometry(o.X + Left(), o.Y + Top(), Width(), Height());
}

void TWinControl::BoundsChanged()
{
    PlaceWidget();
    AlignControls();
}

void TWinControl::VisibleChanged()
{
    if (widget_ && Parent())
        widget_->setVisible(Visible());
}

void TWinControl::EnabledChanged()
{
    if (widget_)
        widget_->setEnabled(Enabled());
    Invalidate();
}

void TWinControl::FontChanged()
{
    if (widget_)
        widget_->setFont(Font().ToQFont());
    Invalidate();
}

void TWinControl::ShowHintChanged()
{
}

void TWinControl::InsertControl(TControl* control)
{
    controls_.push_back(control);
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
        if (widget_) {
            // A new widget is already created under this one; setParent matters for a widget made
            // earlier. Changing the parent hides a widget in Qt, so visibility is set again
            // afterwards.
            win->Handle()->setParent(widget_);
            win->PlaceWidget();
            win->Handle()->setVisible(win->Visible());
        }
    }
    if (control->Align() != alNone)
        AlignControls();
    Invalidate();
}

void TWinControl::RemoveControl(TControl* control)
{
    // Also runs from the child's destructor, when its derived parts are gone, so the pointer is
    // only compared and never used.
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    Invalidate();
}

void TWinControl::SetTabOrder(int v)
{
    tabOrder_ = v;
}

void TWinControl::SetTabStop(bool v)
{
    tabStop_ = v;
    if (widget_)
        widget_->setFocusPolicy(v ? Qt::StrongFocus : (CanFocus() ? Qt::ClickFocus : Qt::NoFocus));
}

bool TWinControl::CanFocus() const
{
    return false;
}

void TWinControl::SetFocus()
{
    Handle()->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const
{
    return widget_ && widget_->hasFocus();
}

void TWinControl::Invalidate()
{
    if (widget_)
        widget_->update();
}

void TWinControl::Repaint()
{
    if (widget_)
        widget_->repaint();
}

void TWinControl::Update()
{
    if (widget_ && widget_->isVisible())
        widget_->repaint();
}

TRect TWinControl::ClientRect() const
{
    const TPoint o = ClientOrigin();
    // The origin is taken off both sides: width 100 with an origin of 2 leaves 96. A control
    // smaller than its border gets an empty area, not a negative one.
    return {0, 0, std::max(0, Width() - 2 * o.X), std::max(0, Height() - 2 * o.Y)};
}

TControl* TWinControl::GraphicControlAt(int x, int y) const
{
    // Later children are painted over earlier ones, so the search runs backwards. Hidden and
    // disabled children are passed over, and one beneath them can be found.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        if (dynamic_cast<TGraphicControl*>(c) && c->Visible() && c->Enabled() && c->BoundsRect().Contains(x, y))
            return c;
    }
    return nullptr;
}

TRect TWinControl::AlignRect() const
{
    return ClientRect();
}

void TWinControl::AlignControls()
{
    // SetBounds on an aligned child calls back into this method; the flag ends that recursion.
    if (aligning_)
        return;
    aligning_ = true;
    const TRect area = AlignRect();
    for (TControl* c : controls_)
        if (c->Align() == alClient)
            c->SetBounds(area.Left, area.Top, area.Width(), area.Height());
    aligning_ = false;
}

bool TWinControl::KeyDown(std::uint16_t& key, TShiftState shift)
{
    Raise(OnKeyDown, this, key, shift);
    // The handler gets the key by reference and marks it as handled by setting it to 0.
    return key == 0;
}

void TWinControl::KeyPress(char& key)
{
    Raise(OnKeyPress, this, key);
}

void TWinControl::DoEnter()
{
    Raise(OnEnter, this);
}

void TWinControl::DoExit()
{
    Raise(OnExit, this);
}

void TWinControl::PaintWindow(TCanvas& canvas)
{
    canvas.Brush().SetColor(Color());
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect({0, 0, Width(), Height()});
}

void TWinControl::DispatchPaint(const std::function<void()>& paint)
{
    std::exception_ptr failure;
    try {
        paint();
        paintFailing_ = false;
        return;
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // The exchange returns the old flag: false on the first failure, which is reported, and true
    // on those that follow. The flag is set before Dispatch, so a repaint during the report
    // already stays quiet.
    if (std::exchange(paintFailing_, true))
        return;
    // Rethrown inside Dispatch so that the original exception, with its type, surfaces there.
    Application->Dispatch([&] { std::rethrow_exception(failure); });
}

void TWinControl::PaintSurface(QWidget* widget)
{
    const QSize size = widget->size();
    // The image is kept between paints and replaced only when the widget's size changes.
    if (surface_.size() != size)
        surface_ = QImage(size, QImage::Format_RGB32);
    // A widget with no width or height gives a null image, which cannot be painted on.
    if (surface_.isNull())
        return;
    TCanvas canvas;
    canvas.Bind(&surface_);
    PaintWindow(canvas);
    const TPoint o = ClientOrigin();
    const TRect client = ClientRect();
    const QRect clientArea(o.X + client.Left, o.Y + client.Top, client.Width(), client.Height());
    for (TControl* c : controls_) {
        auto* g = dynamic_cast<TGraphicControl*>(c);
        if (!g || !g->Visible())
            continue;
        const QRect bounds(o.X + g->Left(), o.Y + g->Top(), g->Width(), g->Height());
        // Cuts off what reaches past the client area: with an origin of 2 and a client width of
        // 96, a child at Left 90 and 20 wide spans x 92 to 112 and is clipped at 98. The origin
        // passed on stays the uncut corner, so the child's coordinates do not shift.
        const QRect clip = bounds.intersected(clientArea);
        if (!clip.isEmpty())
            g->PaintOn(surface_, bounds.topLeft(), clip);
    }
    // The widget is touched only after all the painting succeeded, so an exception from a child
    // does not put a half-drawn image on it.
    QPainter painter(widget);
    painter.drawImage(0, 0, surface_);
}

} // namespace vcl
