// The graphic label's two passes, checked pixel by pixel on what it really paints, and the
// repaint rules of its setters.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "components/Tgrlabel.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Picture.h"

using namespace vcl;

namespace {

// Parameters print by their names.
template <class Case>
    requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// Where the label sits on the test's surface, and the colour around it.
constexpr QPoint kAt(12, 9);
constexpr QRgb kParent = 0xFF3355AA;

// A label painted straight onto a surface of its own, as its parent would paint it.
class LabelPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The splash screen's font.
        label_ = std::make_unique<TGraphicLabel>(nullptr);
        label_->Font().SetName("Times New Roman");
        label_->Font().SetHeight(-61);
        label_->Font().SetStyle({fsBold, fsItalic});
        label_->Font().SetColor(clRed);
        label_->SetColor(clSilver);
    }

    // The clip narrows the area the label may paint, as a parent's client area would.
    QImage Paint(int clipWidth = -1, int clipHeight = -1)
    {
        QImage surface(label_->Width() + 2 * kAt.x(), label_->Height() + 2 * kAt.y(), QImage::Format_RGB32);
        surface.fill(kParent);
        const QRect clip(kAt, QSize(clipWidth < 0 ? label_->Width() : clipWidth, clipHeight < 0 ? label_->Height() : clipHeight));
        label_->PaintOn(surface, kAt, clip);
        return surface;
    }

    // The caption's glyph pixels, drawn alone as one line of raw text, in the label's coordinates.
    std::vector<std::vector<bool>> Glyphs()
    {
        TBitmap bitmap;
        bitmap.SetSize(label_->Width(), label_->Height());
        bitmap.Canvas().Font().Assign(label_->Font());
        bitmap.Canvas().TextOut(0, 0, label_->Caption());
        std::vector<std::vector<bool>> glyph(label_->Height(), std::vector<bool>(label_->Width()));
        for (int y = 0; y < label_->Height(); ++y)
            for (int x = 0; x < label_->Width(); ++x)
                glyph[y][x] = bitmap.Canvas().Pixels(x, y) != clWhite;
        return glyph;
    }

    // The points that the shadow at distance d falls on, in the label's coordinates.
    std::vector<std::vector<bool>> ShadowPoints(int d)
    {
        const auto glyph = Glyphs();
        const int w = label_->Width(), h = label_->Height();
        std::vector<std::vector<bool>> shadow(h, std::vector<bool>(w));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int sx = x - d, sy = y - d;
                shadow[y][x] = sx >= 0 && sy >= 0 && sx < w && sy < h && glyph[sy][sx] && !glyph[y][x];
            }
        return shadow;
    }

    static QRgb At(const QImage& image, int x, int y) { return image.pixel(x + kAt.x(), y + kAt.y()) | 0xFF000000u; }
    static QRgb Rgb(int r, int g, int b) { return qRgb(r, g, b); }

    std::unique_ptr<TGraphicLabel> label_;
};

TEST_F(LabelPaint, StartsWithTheBaseLabelsStateAndItsOwnDefaults)
{
    const TGraphicLabel fresh(nullptr);
    EXPECT_EQ(fresh.Width(), 65);
    EXPECT_EQ(fresh.Height(), 17);
    EXPECT_TRUE(fresh.AutoSize());
    EXPECT_FALSE(fresh.Transparent());
    EXPECT_FALSE(fresh.Shadow());
    EXPECT_EQ(fresh.ShadowDistance(), 2);
    EXPECT_EQ(fresh.ShadowColor(), clBtnShadow);
    EXPECT_FALSE(fresh.RealShadow());
    EXPECT_FALSE(fresh.Gradation());
    EXPECT_EQ(fresh.GFromColor(), clBlue);
    EXPECT_EQ(fresh.GToColor(), clBlack);
}

struct ShadowCase {
    const char* name;
    const char* caption;
    int distance;
    int width;      // 0: the label sizes itself to the caption
    int clipWidth, clipHeight;  // -1: the whole label
    bool wordWrap;
};

class ShadowPass : public LabelPaint, public ::testing::WithParamInterface<ShadowCase> {};

// Compared with the same label painted without the shadow: exactly the shadow points inside the
// area the label may paint turn to the shadow's colour, and nothing else changes, inside or out.
TEST_P(ShadowPass, FallsExactlyOnThePointsBesideTheRawCaptionsGlyphs)
{
    const ShadowCase& c = GetParam();
    label_->SetCaption(c.caption);
    if (c.width) {
        // A wrapping label keeps sizing its height to the wrapped lines.
        label_->SetAutoSize(c.wordWrap);
        label_->SetWidth(c.width);
    }
    label_->SetWordWrap(c.wordWrap);
    label_->SetShadowColor(clBlack);
    label_->SetShadowDistance(static_cast<std::int16_t>(c.distance));
    const QImage plain = Paint(c.clipWidth, c.clipHeight);
    label_->SetShadow(true);
    const QImage shadowed = Paint(c.clipWidth, c.clipHeight);

    const auto shadow = ShadowPoints(c.distance);
    const int clipRight = c.clipWidth < 0 ? label_->Width() : c.clipWidth;
    const int clipBottom = c.clipHeight < 0 ? label_->Height() : c.clipHeight;
    int drawn = 0, clipped = 0;
    for (int y = -kAt.y(); y < label_->Height() + kAt.y(); ++y)
        for (int x = -kAt.x(); x < label_->Width() + kAt.x(); ++x) {
            const bool inside = x >= 0 && y >= 0 && x < clipRight && y < clipBottom;
            const bool onShadow = x >= 0 && y >= 0 && x < label_->Width() && y < label_->Height() && shadow[y][x];
            const QRgb expected = inside && onShadow ? Rgb(0, 0, 0) : At(plain, x, y);
            ASSERT_EQ(At(shadowed, x, y), expected) << "at " << x << "," << y;
            drawn += inside && onShadow;
            clipped += !inside && onShadow;
        }
    if (c.distance == 0) {
        EXPECT_EQ(drawn, 0);
    } else {
        EXPECT_GT(drawn, 20);
    }
    if (c.clipWidth >= 0 || c.clipHeight >= 0) {
        EXPECT_GT(clipped, 0) << "the case should put shadow points outside the clip";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShadowPass,
    ::testing::Values(ShadowCase{"SplashDistance", "Pictavo", 3, 0, -1, -1, false},
                      ShadowCase{"ZeroDistanceChangesNothing", "Pictavo", 0, 0, -1, -1, false},
                      ShadowCase{"NegativeUpAndLeft", "Pictavo", -2, 0, -1, -1, false},
                      // The glyphs run to the right edge, so part of the shadow would fall beyond.
                      ShadowCase{"CutAtTheRightEdge", "Pictavo", 3, 60, -1, -1, false},
                      ShadowCase{"CutByTheClipsRight", "Pictavo", 3, 0, 50, -1, false},
                      ShadowCase{"CutByTheClipsBottom", "Pictavo", 3, 0, -1, 30, false},
                      ShadowCase{"AmpersandCastsToo", "P&ic&&to", 3, 0, -1, -1, false},
                      ShadowCase{"WrappedCaptionCastsOneLine", "Pic tavo", 3, 70, -1, -1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LabelPaint, WhiteCaptionCastsNoShadow)
{
    label_->SetCaption("Pictavo");
    label_->Font().SetColor(clWhite);
    const QImage plain = Paint();
    label_->SetShadow(true);
    EXPECT_EQ(Paint(), plain);
}

TEST_F(LabelPaint, PlainShadowTakesTheSystemColourOfThePaint)
{
    label_->SetCaption("Pic");
    label_->SetShadowDistance(3);
    label_->SetShadow(true);
    const auto shadow = ShadowPoints(3);
    for (TColor system : {RGB(10, 20, 30), RGB(200, 100, 50)}) {
        SetSystemColor(clBtnShadow, system);
        const QImage painted = Paint();
        for (int y = 0; y < label_->Height(); ++y)
            for (int x = 0; x < label_->Width(); ++x) {
                if (shadow[y][x]) {
                    ASSERT_EQ(At(painted, x, y), Rgb(GetRValue(system), GetGValue(system), GetBValue(system)));
                }
            }
    }
    SetSystemColor(clBtnShadow, RGB(128, 128, 128));
}

struct RealShadowCase {
    const char* name;
    QRgb under;
    QRgb darkened;
    bool transparent;
};

class RealShadow : public LabelPaint, public ::testing::WithParamInterface<RealShadowCase> {};

// Each channel is halved, rounded down, once per paint: painting again darkens no further.
TEST_P(RealShadow, HalvesWhatLiesUnderTheShadow)
{
    const RealShadowCase& c = GetParam();
    label_->SetCaption("Pictavo");
    label_->SetTransparent(c.transparent);
    label_->SetColor(c.transparent ? clFuchsia : FromQRgb(c.under));
    label_->SetShadowDistance(3);
    label_->SetRealShadow(true);
    label_->SetShadow(true);
    const auto shadow = ShadowPoints(3);
    QImage surface(label_->Width() + 2 * kAt.x(), label_->Height() + 2 * kAt.y(), QImage::Format_RGB32);
    surface.fill(c.under);
    for (int paint = 0; paint < 2; ++paint) {
        if (c.transparent)  // the parent paints itself before its graphic children
            surface.fill(c.under);
        label_->PaintOn(surface, kAt, QRect(kAt, QSize(label_->Width(), label_->Height())));
        int darkened = 0;
        for (int y = 0; y < label_->Height(); ++y)
            for (int x = 0; x < label_->Width(); ++x)
                if (shadow[y][x]) {
                    ASSERT_EQ(At(surface, x, y), c.darkened | 0xFF000000u) << x << "," << y;
                    ++darkened;
                }
        EXPECT_GT(darkened, 20);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RealShadow,
                         ::testing::Values(RealShadowCase{"Silver", 0xC0C0C0, 0x606060, false},
                                           RealShadowCase{"White", 0xFFFFFF, 0x7F7F7F, false},
                                           RealShadowCase{"Odd", 0xC96407, 0x643203, false},
                                           RealShadowCase{"ParentUnderTransparent", 0xC96407, 0x643203, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The gradient pass recolours every pixel in the font's colour. With the label's own colour the
// same as the font's, whole rows are in that colour, so each line's colour shows across the row.
class GradientPass : public LabelPaint {
protected:
    void SetUp() override
    {
        LabelPaint::SetUp();
        label_->SetCaption("x");
        label_->SetAutoSize(false);
        label_->SetBounds(0, 0, 12, 10);
        label_->SetColor(clRed);
    }
    std::vector<QRgb> RowColours(const QImage& painted)
    {
        std::vector<QRgb> rows;
        for (int y = 0; y < label_->Height(); ++y) {
            rows.push_back(At(painted, 0, y));
            for (int x = 1; x < label_->Width(); ++x)
                EXPECT_EQ(At(painted, x, y), rows.back()) << "row " << y << " is not one colour";
        }
        return rows;
    }
};

struct GradientCase {
    const char* name;
    int fontHeight;
    TColor from, to;
    std::vector<QRgb> rows;  // the first rows; the rest keep the font's colour
};

class Gradient : public GradientPass, public ::testing::WithParamInterface<GradientCase> {};

TEST_P(Gradient, GivesEachLineItsColourAndLeavesTheRowsBelowTheFont)
{
    const GradientCase& c = GetParam();
    label_->Font().SetHeight(c.fontHeight);
    label_->SetGFromColor(c.from);
    label_->SetGToColor(c.to);
    label_->SetGradation(true);
    const std::vector<QRgb> rows = RowColours(Paint());
    for (int y = 0; y < label_->Height(); ++y)
        EXPECT_EQ(rows[y], y < int(c.rows.size()) ? c.rows[y] : Rgb(255, 0, 0)) << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Gradient,
    ::testing::Values(
        // Steps of 42.5: the halves 212.5 and 42.5 go down to the even neighbour, 127.5 up.
        GradientCase{"BlueToBlack", -6, clBlue, clBlack, {qRgb(0, 0, 212), qRgb(0, 0, 170), qRgb(0, 0, 128), qRgb(0, 0, 85), qRgb(0, 0, 42), qRgb(0, 0, 0)}},
        GradientCase{"PositiveHeight", 6, clBlue, clBlack, {qRgb(0, 0, 212), qRgb(0, 0, 170), qRgb(0, 0, 128), qRgb(0, 0, 85), qRgb(0, 0, 42), qRgb(0, 0, 0)}},
        GradientCase{"EqualColours", -4, clTeal, clTeal, {qRgb(0, 128, 128), qRgb(0, 128, 128), qRgb(0, 128, 128), qRgb(0, 128, 128)}},
        // Resolved, the button shadow would be grey (128, 128, 128).
        GradientCase{"SystemColourByItsBytes", -3, clBtnShadow, clBtnShadow, {qRgb(239, 255, 255), qRgb(239, 255, 255), qRgb(239, 255, 255)}},
        GradientCase{"Upwards", -2, clBlack, RGB(10, 255, 7), {qRgb(5, 128, 4), qRgb(10, 255, 7)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GradientPass, ZeroFontHeightLeavesThePaintAsItIs)
{
    label_->Font().SetHeight(0);
    const QImage plain = Paint();
    label_->SetGradation(true);
    EXPECT_EQ(Paint(), plain);
}

// Disabled, the letters are in the grey-text colour, which the pass does not touch.
TEST_F(GradientPass, DisabledLabelKeepsItsLetters)
{
    label_->SetCaption("Pictavo");
    label_->SetAutoSize(true);
    label_->SetColor(clWhite);
    label_->Font().SetHeight(-30);
    label_->SetEnabled(false);
    const QImage plain = Paint();
    label_->SetGradation(true);
    EXPECT_EQ(Paint(), plain);
}

// The gradient works on the picture that already holds the shadow: a shadow in the font's colour
// takes the line colours too.
TEST_F(GradientPass, ShadowInTheFontsColourTakesTheGradient)
{
    label_->SetCaption("Pic");
    label_->SetAutoSize(true);
    label_->SetColor(clWhite);
    label_->Font().SetHeight(-6);
    label_->SetShadowColor(clRed);
    label_->SetShadowDistance(1);
    label_->SetShadow(true);
    label_->SetGFromColor(clBlue);
    label_->SetGToColor(clBlue);
    label_->SetGradation(true);
    const auto shadow = ShadowPoints(1);
    const QImage painted = Paint();
    int shaded = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < label_->Width(); ++x) {
            ASSERT_NE(At(painted, x, y), Rgb(255, 0, 0)) << x << "," << y;
            shaded += shadow[y][x] && At(painted, x, y) == Rgb(0, 0, 255);
        }
    EXPECT_GT(shaded, 0);
}

// Counts the label's paints on a shown form.
class CountingLabel : public TGraphicLabel {
public:
    using TGraphicLabel::TGraphicLabel;
    int paints = 0;

protected:
    void Paint() override
    {
        ++paints;
        TGraphicLabel::Paint();
    }
};

struct RepaintCase {
    const char* name;
    bool shadow, gradation;  // switched on before the write
    void (*write)(TGraphicLabel&);
    int paints;
};

class SetterRepaint : public ::testing::TestWithParam<RepaintCase> {};

TEST_P(SetterRepaint, RepaintsOnlyWhenTheChangeCanShow)
{
    const RepaintCase& c = GetParam();
    TForm host(nullptr);
    auto* label = new CountingLabel(&host);
    label->SetParent(&host);
    label->SetCaption("Pictavo");
    host.Show();
    if (c.shadow)
        label->SetShadow(true);
    if (c.gradation)
        label->SetGradation(true);
    QCoreApplication::processEvents();
    label->paints = 0;
    c.write(*label);
    EXPECT_EQ(label->paints, c.paints);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SetterRepaint,
    ::testing::Values(
        RepaintCase{"ShadowOn", false, false, [](TGraphicLabel& l) { l.SetShadow(true); }, 1},
        RepaintCase{"ShadowOff", true, false, [](TGraphicLabel& l) { l.SetShadow(false); }, 1},
        RepaintCase{"ShadowOnAgain", true, false, [](TGraphicLabel& l) { l.SetShadow(true); }, 1},
        RepaintCase{"DistanceWithShadow", true, false, [](TGraphicLabel& l) { l.SetShadowDistance(5); }, 1},
        RepaintCase{"DistanceWithoutShadow", false, true, [](TGraphicLabel& l) { l.SetShadowDistance(5); }, 0},
        RepaintCase{"ShadowColorWithShadow", true, false, [](TGraphicLabel& l) { l.SetShadowColor(clBlack); }, 1},
        RepaintCase{"ShadowColorWithoutShadow", false, true, [](TGraphicLabel& l) { l.SetShadowColor(clBlack); }, 0},
        RepaintCase{"RealShadowWithShadow", true, false, [](TGraphicLabel& l) { l.SetRealShadow(true); }, 1},
        RepaintCase{"RealShadowWithoutShadow", false, true, [](TGraphicLabel& l) { l.SetRealShadow(true); }, 0},
        RepaintCase{"GradationOn", false, false, [](TGraphicLabel& l) { l.SetGradation(true); }, 1},
        RepaintCase{"GradationOnAgain", false, true, [](TGraphicLabel& l) { l.SetGradation(true); }, 1},
        RepaintCase{"GradationOff", true, true, [](TGraphicLabel& l) { l.SetGradation(false); }, 0},
        RepaintCase{"FromWithGradation", false, true, [](TGraphicLabel& l) { l.SetGFromColor(clRed); }, 1},
        RepaintCase{"FromWithoutGradation", true, false, [](TGraphicLabel& l) { l.SetGFromColor(clRed); }, 0},
        RepaintCase{"ToWithGradation", false, true, [](TGraphicLabel& l) { l.SetGToColor(clRed); }, 1},
        RepaintCase{"ToWithoutGradation", true, false, [](TGraphicLabel& l) { l.SetGToColor(clRed); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A write that repaints nothing still stores the value.
TEST(GraphicLabelSetters, StoreWhatTheyAreGivenWithoutRepainting)
{
    TGraphicLabel label(nullptr);
    label.SetShadowDistance(-7);
    label.SetShadowColor(clNavy);
    label.SetRealShadow(true);
    label.SetGFromColor(clLime);
    label.SetGToColor(clBtnShadow);
    EXPECT_EQ(label.ShadowDistance(), -7);
    EXPECT_EQ(label.ShadowColor(), clNavy);
    EXPECT_TRUE(label.RealShadow());
    EXPECT_EQ(label.GFromColor(), clLime);
    EXPECT_EQ(label.GToColor(), clBtnShadow);
}

} // namespace
