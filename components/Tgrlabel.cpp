#include "components/Tgrlabel.h"

#include <cstdlib>
#include <string>

#include "platform/vcl/ClassRegistry.h"
#include "platform/vcl/PixelAccess.h"
#include "platform/vcl/Picture.h"
#include "platform/vcl/Real48.h"
#include "platform/win/TextCut.h"

using namespace vcl;

namespace {

// The caption as a counted string holds it.
constexpr std::size_t kMaxCaption = 255;

bool IsWhite(TPixelRows::Word pixel) { return TPixelRows::ColorOf(pixel) == clWhite; }

TColor Halved(TColor c) { return RGB(GetRValue(c) >> 1, GetGValue(c) >> 1, GetBValue(c) >> 1); }

// One colour channel of the gradient. The running value and the step are 6-byte reals, so the
// rounding builds up line by line exactly as the type rounds.
struct GradientChannel {
    GradientChannel(int from, int to, int lines)
        : value(from), step(from == to ? Real48() : Real48(static_cast<long double>(from - to) / lines))
    {
    }
    int Next()
    {
        value = value - step;
        return static_cast<int>(Round(value) & 0xFF);
    }
    Real48 value;
    Real48 step;
};

} // namespace

TGraphicLabel::TGraphicLabel(TComponent* AOwner) : TCustomLabel(AOwner)
{
}

void TGraphicLabel::SetShadow(bool Value)
{
    FShadow = Value;
    Repaint();
}

void TGraphicLabel::SetShadowDistance(std::int16_t Value)
{
    FShadowDistance = Value;
    if (FShadow)
        Repaint();
}

void TGraphicLabel::SetShadowColor(TColor Value)
{
    FShadowColor = Value;
    if (FShadow)
        Repaint();
}

void TGraphicLabel::SetRealShadow(bool Value)
{
    FRealShadow = Value;
    if (FShadow)
        Repaint();
}

void TGraphicLabel::SetGFromColor(TColor Value)
{
    FGFromColor = Value;
    if (FGradation)
        Repaint();
}

void TGraphicLabel::SetGToColor(TColor Value)
{
    FGToColor = Value;
    if (FGradation)
        Repaint();
}

void TGraphicLabel::SetGradation(bool Value)
{
    FGradation = Value;
    if (Value)
        Repaint();
}

void TGraphicLabel::Paint()
{
    TCustomLabel::Paint();
    if (FShadow)
        PaintShadow();
    if (FGradation)
        PaintGradient();
}

// The shadow falls on every point d right of and below a glyph pixel of the caption that is not a
// glyph pixel itself. Both tests look at the caption drawn alone as one line of raw text (no
// wrapping, the "&" drawn too) on white, never at the control, whose picture the shadow changes.
void TGraphicLabel::PaintShadow()
{
    const int w = Width(), h = Height(), d = FShadowDistance;
    if (w <= 0 || h <= 0)
        return;
    TBitmap glyphs;
    glyphs.SetSize(w, h);
    TCanvas& text = glyphs.Canvas();
    text.Font().Assign(Font());
    text.TextOut(0, 0, std::string(win::CutText(Caption(), kMaxCaption)));

    const TPixelRows source(text);
    const TPixelRows target(Canvas());
    const TRect& area = target.Area();
    const TPixelRows::Word plain = TPixelRows::WordOf(FShadowColor);
    for (int y = 0; y < h; ++y) {
        const int ty = y + d;
        // Beyond the bitmap the caption is not white, and beyond the clip nothing is drawn.
        if (ty < 0 || ty >= h || ty < area.Top || ty >= area.Bottom)
            continue;
        const auto row = source.Row(y);
        const auto shifted = source.Row(ty);
        const auto out = target.Row(ty);
        for (int x = 0; x < w; ++x) {
            const int tx = x + d;
            if (IsWhite(row[x]) || tx < 0 || tx >= w || !IsWhite(shifted[tx]) || tx < area.Left || tx >= area.Right)
                continue;
            TPixelRows::Word& pixel = out[tx - area.Left];
            pixel = FRealShadow ? TPixelRows::WordOf(Halved(TPixelRows::ColorOf(pixel))) : plain;
        }
    }
}

// Recolours the pixels in the font's colour line by line, over the font's height whatever the
// control's own. A font of height 0 has no lines to shade (and no step to divide out), so the pass
// does nothing then.
void TGraphicLabel::PaintGradient()
{
    const long long height = std::llabs(static_cast<long long>(Font().Height()));
    const int w = Width();
    if (height == 0 || w <= 0)
        return;
    const int h = static_cast<int>(height);
    // A system colour counts here by the bytes of its stored value, not by what it stands for.
    GradientChannel red(GetRValue(FGFromColor), GetRValue(FGToColor), h);
    GradientChannel green(GetGValue(FGFromColor), GetGValue(FGToColor), h);
    GradientChannel blue(GetBValue(FGFromColor), GetBValue(FGToColor), h);

    TBitmap painted;
    painted.SetSize(w, h);
    painted.Canvas().CopyRect(Rect(0, 0, w, h), Canvas(), Rect(0, 0, w, h));
    const TColor fontColor = Font().Color();
    for (int i = 0; i < h; ++i) {
        // The step comes first: line 0 already lies one step past the starting colour.
        const int r = red.Next(), g = green.Next(), b = blue.Next();
        Canvas().Brush().SetColor(RGB(r, g, b));
        Canvas().BrushCopy(Rect(0, i, w, i + 1), painted, Rect(0, i, w, i + 1), fontColor);
    }
}

void RegisterGraphicLabel()
{
    if (ClassRegistry::Instance().Registered("TGraphicLabel"))
        return;
    ClassRegistry::Instance()
        .Register("TGraphicLabel", "TCustomLabel", [](TComponent* owner) { return new TGraphicLabel(owner); })
        .Property("Shadow", BoolProperty(&TGraphicLabel::SetShadow))
        .Property("ShadowDistance",
                  [](TComponent& c, const PropertyValue& v, TForm&) {
                      dynamic_cast<TGraphicLabel&>(c).SetShadowDistance(static_cast<std::int16_t>(IntegerValue(v)));
                  })
        .Property("ShadowColor", ColorProperty(&TGraphicLabel::SetShadowColor))
        .Property("RealShadow", BoolProperty(&TGraphicLabel::SetRealShadow))
        .Property("GFromColor", ColorProperty(&TGraphicLabel::SetGFromColor))
        .Property("GToColor", ColorProperty(&TGraphicLabel::SetGToColor))
        .Property("Gradation", BoolProperty(&TGraphicLabel::SetGradation));
}
