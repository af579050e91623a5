#pragma once
// The bitmap button: a push button with a caption and a glyph, which can be the dialog's default
// (Enter) or cancel (Escape) button and ends a modal form with its ModalResult.
#include <cstdint>

#include <QImage>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Picture.h"

class QPainter;

namespace vcl {

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore };
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TBitBtn : public TWinControl {
public:
    explicit TBitBtn(TComponent* owner);

    // A kind other than bkCustom gives the button its caption, glyph, modal result and its
    // default or cancel role.
    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind v);
    // A strip of NumGlyphs images side by side: normal, disabled, pressed. Its bottom-left
    // pixel's colour is transparent.
    void SetGlyph(const TBitmap& glyph);
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int v);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout v);
    // The glyph's distance from the edge it is laid against; -1 centres glyph and caption.
    int Margin() const { return margin_; }
    void SetMargin(int v);
    // The gap between glyph and caption; -1 spreads them evenly.
    int Spacing() const { return spacing_; }
    void SetSpacing(int v);
    bool Default() const { return default_; }
    void SetDefault(bool v);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool v) { cancel_ = v; }
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int v) { modalResult_ = v; }

    // OnClick, then the parent form's ModalResult; a Close button closes the form and a Help
    // button opens the help of the nearest help context.
    void Click() override;
    bool CanFocus() const override { return true; }
    bool IsDialogButtonFor(std::uint16_t key, const TWinControl* focused) const override;
    // Enter on the focused button presses it.
    bool KeyDown(std::uint16_t& key, TShiftState shift) override;

    // Draws glyph and caption inside the button's bevel; the platform calls it.
    void PaintFace(QPainter& painter, const QRect& area, bool down) const;

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;
    void InitWidget() override;
    void TextChanged() override;

private:
    QImage GlyphFor(bool down) const;

    TBitBtnKind kind_ = bkCustom;
    QImage glyph_;  // with its transparent colour cleared
    bool ownGlyph_ = false;
    int numGlyphs_ = 1;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    bool default_ = false;
    bool cancel_ = false;
    int modalResult_ = mrNone;
};

} // namespace vcl
