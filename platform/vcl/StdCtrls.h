#pragma once
// The standard controls: the label (a graphic control), the memo and the check box.
#include <map>
#include <string>
#include <vector>

#include <QPointer>
#include <QShortcut>

#include "platform/vcl/ClassRegistry.h"
#include "platform/vcl/Controls.h"

namespace vcl {

// A caption drawn on the parent's surface. Paint is the place for derived labels to start from:
// it fills the rectangle (unless Transparent) and draws the caption, so a derived label can call
// it and then work on the pixels of Canvas().
class TCustomLabel : public TGraphicControl {
public:
    explicit TCustomLabel(TComponent* owner);
    ~TCustomLabel() override;

    // Sizes the control to the caption's text extent.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    // "&x" draws x underlined and makes Alt+x focus FocusControl; "&&" is a literal "&".
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool v);
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* v);

    void SetParent(TWinControl* parent) override;

protected:
    void Paint() override;
    // Fills the control's rectangle with Color, unless the label is transparent.
    void PaintBackground();
    // Draws the caption as the label lays it out, moved by (dx, dy), in the given colour.
    void PaintCaption(int dx, int dy, TColor color);
    // The caption's colour: the font's, or grey text while disabled.
    TColor CaptionColor() const;

    void TextChanged() override;
    void FontChanged() override;

private:
    int TextFlags() const;
    void AdjustBounds();
    void Loaded() override;
    void UpdateAccelerator();

    bool autoSize_ = true;
    bool transparent_ = false;
    TAlignment alignment_ = taLeftJustify;
    bool wordWrap_ = false;
    bool showAccelChar_ = true;
    TWinControl* focusControl_ = nullptr;
    QPointer<QShortcut> accelerator_;  // a child of the parent's widget, which may go first
};

class TLabel : public TCustomLabel {
public:
    using TCustomLabel::TCustomLabel;
};

// The alignment names a form description may give a label.
extern const std::map<std::string, TAlignment, CaseLess> kLabelAlignments;

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo;

// The memo's text, line by line; it reads and writes the edit field itself, so what the user
// typed is what it holds.
class TMemoLines {
public:
    explicit TMemoLines(TMemo& memo) : memo_(memo) {}
    // A last line that is empty does not count, as in the Windows edit control.
    int Count() const;
    std::string Strings(int index) const;
    void Add(const std::string& line);
    void Assign(const std::vector<std::string>& lines);
    std::string Text() const;
    void SetText(const std::string& text);

private:
    TMemo& memo_;
};

class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* owner);

    TMemoLines& Lines() { return lines_; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle v);
    // Lines wrap at the right edge unless there is a horizontal scroll bar.
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);

    bool CanFocus() const override { return true; }

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;
    void InitWidget() override;
    void ColorChanged() override;
    void FontChanged() override;

private:
    void ApplyLook();
    TMemoLines lines_{*this};
    bool readOnly_ = false;
    TScrollStyle scrollBars_ = ssNone;
    bool wordWrap_ = true;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* owner);

    // Every change of the state raises OnClick, whether the user or the program made it.
    TCheckBoxState State() const { return state_; }
    void SetState(TCheckBoxState v);
    bool Checked() const { return state_ == cbChecked; }
    void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
    // The user's click: a grey or clear box becomes ticked, a ticked one clear.
    void Toggle();

    bool CanFocus() const override { return true; }

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;
    void InitWidget() override;
    void TextChanged() override;
    void ColorChanged() override;
    void FontChanged() override;

private:
    void ApplyLook();
    TCheckBoxState state_ = cbUnchecked;
};

} // namespace vcl
