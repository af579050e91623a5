#pragma once
// Controls: windowed ones own a Qt widget; graphic ones have none and are painted by their parent,
// in creation order, under its windowed children, which also routes mouse events to them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Types.h"

class QWidget;
class QEvent;

namespace vcl {

class TWinControl;
class TForm;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    virtual void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    virtual void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
    // The area children and painting use, in the control's own coordinates.
    virtual TRect ClientRect() const { return {0, 0, width_, height_}; }
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    virtual void SetClientWidth(int v);
    virtual void SetClientHeight(int v);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool v);
    // Visible itself and all of its parents.
    bool Showing() const;
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool v);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& v);
    TAlign Align() const { return align_; }
    void SetAlign(TAlign v);

    TColor Color() const { return color_; }
    void SetColor(TColor v);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool v);
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool v);

    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& v) { hint_ = v; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool v);
    // The text a hint over this control shows: its own, else the nearest parent's.
    std::string EffectiveHint() const;

    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int v) { helpContext_ = v; }

    // Marks the control for painting at the next update.
    virtual void Invalidate();
    // Invalidates and paints at once.
    virtual void Repaint();

    // The form the control sits on, or null.
    TForm* ParentForm() const;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

    // Mouse input as the platform delivers it, in the control's coordinates.
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void Click();
    virtual void DblClick();

protected:
    virtual void BoundsChanged() {}
    virtual void VisibleChanged() {}
    virtual void EnabledChanged() { Invalidate(); }
    virtual void TextChanged() { Invalidate(); }
    virtual void ColorChanged() { Invalidate(); }
    virtual void FontChanged() { Invalidate(); }
    virtual void ShowHintChanged() {}
    // Called on the children when the parent's font, colour or hint switch changes.
    virtual void ParentFontChanged();
    virtual void ParentColorChanged();
    virtual void ParentShowHintChanged();
    // Sets a property without turning off the matching Parent* switch.
    void AdoptFont(const TFont& font);
    void AdoptColor(TColor color);

    friend class TWinControl;

private:
    void FontObjectChanged();

    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    std::string caption_;
    TAlign align_ = alNone;
    TColor color_ = clBtnFace;
    bool parentColor_ = false;
    TFont font_;
    bool parentFont_ = true;
    bool adopting_ = false;
    std::string hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    int helpContext_ = 0;
};

class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner);

    // Valid while the control paints: the parent's surface, with the control's origin and clip.
    TCanvas& Canvas() { return canvas_; }

    // Paints the control onto its parent's surface; the platform calls it.
    void PaintOn(QImage& surface, QPoint origin, QRect clip);

protected:
    virtual void Paint() {}

private:
    TCanvas canvas_;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    // The control's widget; created on first use.
    QWidget* Handle();
    bool HandleAllocated() const { return widget_ != nullptr; }

    const std::vector<TControl*>& Controls() const { return controls_; }

    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int v);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool v);
    void SetFocus();
    bool Focused() const;
    virtual bool CanFocus() const;

    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    void Invalidate() override;
    void Repaint() override;
    // Paints what is pending at once.
    void Update();

    // Where the client area starts inside the control (a window border moves it).
    virtual TPoint ClientOrigin() const { return {0, 0}; }
    TRect ClientRect() const override;

    // The topmost enabled, visible graphic child at a client point, or null.
    TControl* GraphicControlAt(int x, int y) const;
    // Lays out the aligned children, within AlignRect.
    virtual void AlignControls();
    // The part of the client area that aligned children share (inside bevels and borders).
    virtual TRect AlignRect() const;
    // The windowed control whose widget this is (or holds it), or null.
    static TWinControl* FromWidget(const QWidget* widget);

    // Whether Enter or Escape presses this control as the dialog's default or cancel button.
    virtual bool IsDialogButtonFor(std::uint16_t key, const TWinControl* focused) const
    {
        (void)key;
        (void)focused;
        return false;
    }

    // Platform input; return true when handled.
    virtual bool KeyDown(std::uint16_t& key, TShiftState shift);
    virtual void KeyPress(char& key);
    void DoEnter();
    void DoExit();
    // The platform's paint of a self-drawn control: background, then graphic children.
    void PaintSurface(QWidget* widget);
    // Runs one paint of the control's widget inside the dispatcher, so that an error reaches the
    // error report. A failing paint is reported once: the repaints that follow (the error box
    // itself uncovers the control) stay quiet until a paint has succeeded again.
    void DispatchPaint(const std::function<void()>& paint);

protected:
    // Makes the widget. The default is a surface that the control paints itself.
    virtual QWidget* CreateWidget(QWidget* parentWidget);
    // Paints the control's own face (background, bevels) on its surface.
    virtual void PaintWindow(TCanvas& canvas);
    // Brings the widget in line with the control's properties after it was made.
    virtual void InitWidget();
    void BoundsChanged() override;
    void VisibleChanged() override;
    void EnabledChanged() override;
    void FontChanged() override;
    void ShowHintChanged() override;
    virtual void PlaceWidget();
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);

    friend class TControl;

private:
    QPointer<QWidget> widget_;  // Qt deletes it with its parent widget
    std::vector<TControl*> controls_;
    QImage surface_;
    bool paintFailing_ = false;
    int tabOrder_ = -1;
    bool tabStop_ = false;

protected:
    bool aligning_ = false;
};

// Widget helpers shared by the platform's controls.
namespace widgets {
// Installs the class library's handling (mouse, keys, focus, hints) on a widget and its children.
void Attach(QWidget* widget);
} // namespace widgets

} // namespace vcl
