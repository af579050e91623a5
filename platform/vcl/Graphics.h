#pragma once
// Colours, fonts, brushes and pens of the class library.
#include <cstdint>
#include <functional>
#include <set>
#include <string>

class QFont;

namespace vcl {

// 0x00BBGGRR for RGB colours; -1 to -21 name the system colour of index (-value - 1).
using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;

constexpr TColor clScrollBar = -1, clBackground = -2, clActiveCaption = -3, clInactiveCaption = -4,
                 clMenu = -5, clWindow = -6, clWindowFrame = -7, clMenuText = -8, clWindowText = -9,
                 clCaptionText = -10, clActiveBorder = -11, clInactiveBorder = -12,
                 clAppWorkSpace = -13, clHighlight = -14, clHighlightText = -15, clBtnFace = -16,
                 clBtnShadow = -17, clGrayText = -18, clBtnText = -19, clInactiveCaptionText = -20,
                 clBtnHighlight = -21;

// The colour that is no colour: what a pixel read outside the readable area gives.
constexpr TColor clInvalid = static_cast<TColor>(0xFFFFFFFF);

// A system colour resolved to its current RGB value; RGB colours pass unchanged (top byte cleared).
TColor ColorToRGB(TColor color);
// The current RGB value of a system colour; tests may change it.
void SetSystemColor(TColor systemColor, TColor rgb);

constexpr std::uint8_t GetRValue(TColor c) { return static_cast<std::uint8_t>(c & 0xFF); }
constexpr std::uint8_t GetGValue(TColor c) { return static_cast<std::uint8_t>((c >> 8) & 0xFF); }
constexpr std::uint8_t GetBValue(TColor c) { return static_cast<std::uint8_t>((c >> 16) & 0xFF); }
constexpr TColor RGB(int r, int g, int b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }

// Conversions to and from Qt's 0xAARRGGBB.
std::uint32_t ToQRgb(TColor color);
TColor FromQRgb(std::uint32_t rgb);

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = std::set<TFontStyle>;

class TFont {
public:
    const std::string& Name() const { return name_; }
    void SetName(const std::string& v) { if (v != name_) { name_ = v; Changed(); } }
    // Negative: the character height in pixels; positive: the cell height.
    int Height() const { return height_; }
    void SetHeight(int v) { if (v != height_) { height_ = v; Changed(); } }
    // Points at 96 pixels per inch.
    int Size() const;
    void SetSize(int points);
    TColor Color() const { return color_; }
    void SetColor(TColor v) { if (v != color_) { color_ = v; Changed(); } }
    const TFontStyles& Style() const { return style_; }
    void SetStyle(const TFontStyles& v) { if (v != style_) { style_ = v; Changed(); } }

    // Copies the font's values (not its change handler).
    void Assign(const TFont& other);
    bool SameAs(const TFont& other) const;

    // The installed font that stands in for this one, drawn without antialiasing.
    QFont ToQFont() const;

    std::function<void()> OnChange;

private:
    void Changed() { if (OnChange) OnChange(); }

    std::string name_ = "MS Sans Serif";
    int height_ = -11;
    TColor color_ = clWindowText;
    TFontStyles style_;
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBrush {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor v) { if (v != color_) { color_ = v; if (style_ == bsClear) style_ = bsSolid; Changed(); } }
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle v) { if (v != style_) { style_ = v; Changed(); } }
    void Assign(const TBrush& o) { color_ = o.color_; style_ = o.style_; Changed(); }
    std::function<void()> OnChange;

private:
    void Changed() { if (OnChange) OnChange(); }
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

class TPen {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor v) { if (v != color_) { color_ = v; Changed(); } }
    int Width() const { return width_; }
    void SetWidth(int v) { if (v != width_) { width_ = v; Changed(); } }
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle v) { if (v != style_) { style_ = v; Changed(); } }
    void Assign(const TPen& o) { color_ = o.color_; width_ = o.width_; style_ = o.style_; Changed(); }
    std::function<void()> OnChange;

private:
    void Changed() { if (OnChange) OnChange(); }
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
};

} // namespace vcl
