// The metafile parser and player, on metafiles written by the tests' own builder.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "formats/WmfBuilder.h"
#include "platform/formats/Wmf.h"

using formats::WmfPicture;
using wmfbuilder::Bytes;
using wmfbuilder::rgb;
using wmfbuilder::WmfBuilder;

namespace {

// GDI's own numbers, spelled out because no Windows header is included. The tests pass them to the
// builder as they stand, so a changed value here changes the records under test.
constexpr int MM_TEXT = 1, MM_LOMETRIC = 2, MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8;
constexpr int PS_SOLID = 0, PS_DASH = 1, PS_NULL = 5, PS_INSIDEFRAME = 6;
constexpr int BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2;
constexpr int TRANSPARENT = 1, OPAQUE = 2;
// Opaque 0xAARRGGBB values. They compare equal to QImage::pixel() on a Format_RGB32 image, which
// reports an alpha of 0xFF.
constexpr QRgb white = 0xFFFFFFFF, black = 0xFF000000, red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF;
// Bits 16 to 23 of a ternary code are the truth table of its result, with F0 standing for the
// pattern, CC for the source and AA for the destination. SRCAND is CC & AA = 88, SRCINVERT is CC ^
// AA = 66, and DSTINVERT is ~AA = 55.
constexpr std::uint32_t SRCCOPY = 0x00CC0020, SRCAND = 0x008800C6, SRCINVERT = 0x00660046, NOTSRCCOPY = 0x00330008,
                        PATCOPY = 0x00F00021, DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062;

// A failed parse is recorded as a non-fatal failure and an empty picture is returned, so the
// calling test runs on. When a test fails here, its later pixel checks may fail as a consequence;
// read this message first.
WmfPicture parsed(const Bytes& bytes)
{
    auto result = WmfPicture::parse(bytes);
    EXPECT_FALSE(result.isError()) << (result.isError() ? result.error().message() : "");
    return result.isError() ? WmfPicture() : result.release();
}

// Gives success a text of its own, "no error", so that accepted and refused files can be checked
// with the same string comparison.
std::string parseError(const Bytes& bytes, const formats::Limits& limits = formats::defaultLimits())
{
    auto result = WmfPicture::parse(bytes, limits);
    return result.isError() ? result.error().message() : "no error";
}

// Played at natural size (or onto size) over white, as GDI draws onto a fresh bitmap.
QImage onWhite(const WmfPicture& picture, QSize size = {})
{
    // A default QSize is invalid and so counts as empty, which selects the natural size. A size
    // with a zero side falls back in the same way.
    if (size.isEmpty())
        size = QSize(picture.width(), picture.height());
    // The format has no alpha, so pixels read back as 0xFF in the top byte and can be compared
    // with the colour constants directly.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    picture.play(painter, QRectF(image.rect()));
    return image;
}

// The number goes to the builder as the object count the header announces. Tests of the object
// table pass a count that is too small.
QImage onWhite(const WmfBuilder& b, int objects = 16) { return onWhite(parsed(b.build(objects))); }

// A 100 x 100 MM_TEXT picture: logical units are pixels.
WmfBuilder canvas(int w = 100, int h = 100)
{
    // At 96 units per inch a box of w by h units comes out as w by h pixels, so coordinates in the
    // tests can be read as pixel positions.
    WmfBuilder b;
    b.placeable(0, 0, w, h, 96);
    b.setMapMode(MM_TEXT);
    return b;
}

// Must come before any other object is created in b: it counts on the null pen landing in slot 0
// and the brush in slot 1. The next object a test creates is then number 2, which is why so many
// tests select 2. With the null pen, a rectangle fills one pixel less to the right and at the
// bottom.
WmfBuilder& fillWith(WmfBuilder& b, std::uint32_t color)
{
    return b.createPen(PS_NULL, 0, 0).selectObject(0).createBrush(BS_SOLID, color).selectObject(1);
}

// The bounding box of pixels that are not white.
QRect inkBounds(const QImage& image)
{
    // Starts as a null rectangle, and uniting a null rectangle with another gives the other. An
    // image that is white throughout therefore returns an empty box, and white ink on white paper
    // goes unseen.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != white)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Counts exact matches, so a smoothed edge pixel does not count as its full colour. A null area
// stands for the whole image; another area must lie inside the image.
int count(const QImage& image, QRgb color, QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    int n = 0;
    // QRect::bottom() and right() name the last row and column inside the rectangle, not the ones
    // after it, hence <= in both loops.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) == color;
    return n;
}

} // namespace

// ---- Header and size ----------------------------------------------------------------------------

struct SizeCase {
    // The box and inch are what the placeable header holds, in logical units; width and height are
    // the pixels expected from them.
    int left, top, right, bottom, inch, width, height;
};

class PlaceableSize : public testing::TestWithParam<SizeCase> {};

TEST_P(PlaceableSize, IsTheBoundingBoxAt96PerInch)
{
    const SizeCase& c = GetParam();
    WmfBuilder b;
    b.placeable(c.left, c.top, c.right, c.bottom, c.inch);
    WmfPicture picture = parsed(b.build());
    EXPECT_EQ(picture.width(), c.width);
    EXPECT_EQ(picture.height(), c.height);
}

// The expected size is the absolute extent times 96 over inch, rounded to nearest. In the second
// case (1897 + 8) * 96 / 575 = 318.05 gives 318 and (684 + 8) * 96 / 575 = 115.5 gives 116, where
// cutting would give 115. In the fourth 254 * 96 / 2540 = 9.6 gives 10.
INSTANTIATE_TEST_SUITE_P(Wmf, PlaceableSize,
                         testing::Values(SizeCase{0, 0, 1440, 720, 1440, 96, 48},       // twips
                                         SizeCase{-8, -8, 1897, 684, 575, 318, 116},     // rounded, not cut
                                         SizeCase{100, 200, 1100, 700, 1000, 96, 48},    // offset box
                                         SizeCase{0, 0, 2540, 254, 2540, 96, 10},        // hundredths of mm
                                         SizeCase{1000, 1000, 0, 0, 1000, 96, 96}));     // reversed box

TEST(Wmf, WrongChecksumIsAccepted)
{
    // GDI never reads the placeable header; the programs that do ignore its checksum.
    WmfBuilder b;
    // The last argument asks the builder for a wrong checksum. 960 units at 960 per inch are one
    // inch, so 96 pixels.
    b.placeable(0, 0, 960, 480, 960, true);
    WmfPicture picture = parsed(b.build());
    EXPECT_EQ(picture.width(), 96);
    EXPECT_EQ(picture.height(), 48);
}

// Without a placeable header there are no units per inch to go by, and one window unit becomes one
// pixel.
TEST(Wmf, PlainFileIsSizedByItsWindow)
{
    WmfBuilder b;
    b.setMapMode(MM_ANISOTROPIC).setWindowOrg(-50, 20).setWindowExt(300, 200);
    fillWith(b, rgb(255, 0, 0)).rectangle(-50, 20, 100, 120);
    WmfPicture picture = parsed(b.build());
    EXPECT_EQ(picture.width(), 300);
    EXPECT_EQ(picture.height(), 200);
    // The window's origin is the picture's top-left corner.
    QImage image = onWhite(picture);
    // Less the window origin (-50, 20), the corners become (0, 0) and (150, 100). The null pen
    // takes one column and one row off that, leaving 149 x 99.
    EXPECT_EQ(inkBounds(image), QRect(0, 0, 149, 99));
}

TEST(Wmf, WindowRunningUpwardsDrawsUpright)
{
    WmfBuilder b;
    // A negative height makes y grow upwards from the origin at 100: logical 50 lands on row 50
    // and logical 0 on row 100. The rectangle from 0 to 50 thus fills the lower half.
    b.setMapMode(MM_ANISOTROPIC).setWindowOrg(0, 100).setWindowExt(100, -100);
    fillWith(b, rgb(255, 0, 0)).rectangle(0, 0, 50, 50);
    WmfPicture picture = parsed(b.build());
    EXPECT_EQ(picture.width(), 100);
    EXPECT_EQ(picture.height(), 100);
    EXPECT_EQ(inkBounds(onWhite(picture)), QRect(0, 50, 49, 49));
}

// The bounds of the drawing, 10 to 60 by 20 to 50, become the frame. The rectangle counts with its
// full 50 x 30, although the null pen leaves it a pixel smaller on screen, and the frame's corner
// moves to pixel (0, 0).
TEST(Wmf, PlainFileWithoutWindowIsSizedByWhatItDraws)
{
    WmfBuilder b;
    fillWith(b, rgb(0, 0, 255)).rectangle(10, 20, 60, 50);
    WmfPicture picture = parsed(b.build());
    EXPECT_EQ(picture.width(), 50);
    EXPECT_EQ(picture.height(), 30);
    EXPECT_EQ(onWhite(picture).pixel(0, 0), blue);
}

TEST(Wmf, HeaderErrorsSayWhatIsWrong)
{
    Bytes good = WmfBuilder().setWindowExt(10, 10).build();
    // Changes a single byte of a copy of the good file, so each case has just one fault and the
    // message can come from that fault alone.
    auto with = [&](std::size_t at, std::uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    EXPECT_EQ(parseError({}), "Metafile is too short for its header");
    // The standard metafile header takes 18 bytes, so 17 is the longest input that is still too
    // short.
    EXPECT_EQ(parseError(Bytes(good.begin(), good.begin() + 17)), "Metafile is too short for its header");
    EXPECT_EQ(parseError(with(0, 3)), "Metafile has an invalid header type");
    EXPECT_EQ(parseError(with(2, 8)), "Metafile has an invalid header size");
    // Byte 5 is the high byte of the version word, which follows the type at 0 and the header size
    // at 2.
    EXPECT_EQ(parseError(with(5, 0x02)), "Metafile has an unsupported version");
    Bytes placeableOnly = WmfBuilder().placeable(0, 0, 10, 10, 96).build();
    // The placeable header takes 22 bytes, which leaves 8 of the 18 that the standard header after
    // it needs.
    EXPECT_EQ(parseError(Bytes(placeableOnly.begin(), placeableOnly.begin() + 30)), "Metafile is too short for its header");
    EXPECT_EQ(parseError(WmfBuilder().placeable(0, 0, 10, 10, 0).build()), "Metafile has no units per inch");
    EXPECT_EQ(parseError(WmfBuilder().placeable(0, 0, 0, 10, 96).build()), "Metafile has an empty frame");
    EXPECT_EQ(parseError(WmfBuilder().build()), "Metafile has an empty frame");  // no window, nothing drawn
}

TEST(Wmf, RecordsThatCannotBeReadEndThePicture)
{
    // A record shorter than its own header ends the list there, as in GDI, and the picture says so.
    const Bytes bad{2, 0, 0, 0, 0x1B, 0x04};
    WmfBuilder first;
    first.bytes(bad);
    EXPECT_EQ(parseError(first.build(16, false)), "Metafile has no records");

    WmfBuilder later = canvas();
    fillWith(later, rgb(255, 0, 0)).rectangle(0, 0, 50, 50).bytes(bad).rectangle(50, 50, 100, 100);
    WmfPicture picture = parsed(later.build(16, false));
    QImage image = onWhite(picture);
    EXPECT_EQ(image.pixel(10, 10), red);
    EXPECT_EQ(image.pixel(80, 80), white);
    EXPECT_EQ(picture.damage(), "Metafile record 7 has an impossible size of 2 words; the records from there on are left out");
}

// Each kind of damage GDI draws past: the picture holds what the file holds, and says what it lacks.
TEST(Wmf, DamagedFilesAreDrawnAsFarAsTheyGoAndSaySo)
{
    auto red50 = [] {
        WmfBuilder b = canvas();
        fillWith(b, rgb(255, 0, 0)).rectangle(0, 0, 50, 50);
        return b;
    };
    const Bytes whole = red50().rectangle(50, 50, 100, 100).build();
    const Bytes noEnd = red50().rectangle(50, 50, 100, 100).build(16, false);
    const Bytes lastCut(noEnd.begin(), noEnd.end() - 2);  // the last rectangle loses its left edge
    Bytes sizePast = noEnd;  // the last record claims more words than the file holds
    sizePast[sizePast.size() - 14] = 50;
    const Bytes badDib = red50().stretchDib(50, 50, 50, 50, 0, 0, 1, 1, Bytes{7, 0, 0, 0, 1, 0, 0, 0}).build();

    struct Case {
        const char* name;
        Bytes bytes;
        bool secondDrawn;
        std::string damage;
    };
    const Case cases[] = {
        {"whole", whole, true, ""},
        {"without its end record", noEnd, true, "Metafile is cut short: it ends after record 7 without its end-of-file record"},
        {"cut inside its last record", lastCut, false,
         "Metafile is cut short: record 7 of 7 words runs past the end of the file"},
        {"with a size past the end", sizePast, true, "Metafile is cut short: record 7 of 50 words runs past the end of the file"},
        {"with a bitmap that cannot be decoded", badDib, false,
         "Metafile record 7: its bitmap cannot be decoded (unknown header size 7) and is left out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WmfPicture picture = parsed(c.bytes);
        QImage image = onWhite(picture);
        EXPECT_EQ(image.pixel(10, 10), red);
        EXPECT_EQ(image.pixel(80, 80), c.secondDrawn ? red : white);
        EXPECT_EQ(picture.damage(), c.damage);
    }
    // Cut inside a record's own header, the file is refused, as GDI refuses it.
    EXPECT_EQ(parseError(Bytes(whole.begin(), whole.end() - 3)), "Metafile is cut short inside the header of record 8 (3 of its 6 bytes)");
}

TEST(Wmf, UnknownAndMalformedRecordsAreSkipped)
{
    WmfBuilder b = canvas();
    fillWith(b, rgb(0, 255, 0));
    b.record(0x0777, {1, 2, 3});                            // unknown function
    b.record(0x0324, {50, 0, 0, 100, 0, 100, 100});         // polygon claiming 50 points
    b.record(0x041B, {10});                                 // rectangle without its corners
    b.selectObject(40).deleteObject(999);                   // indices past the table
    b.record(0x0626, {15, 4, 0, 0});                        // an escape
    b.rectangle(20, 20, 40, 40);
    QImage image = onWhite(b);
    // One 19 x 19 square means that none of the skipped records drew, and that the reader found
    // its place again after each one and reached the last rectangle.
    EXPECT_EQ(inkBounds(image), QRect(20, 20, 19, 19));
}

TEST(Wmf, LimitsCapTheRenderedSize)
{
    WmfBuilder b;
    b.placeable(0, 0, 2000, 1000, 96);
    // The limit is in bytes at 4 per pixel, so it allows a million pixels. The picture has two
    // million, and passes under the default limits below.
    formats::Limits small{.maxPixelBytes = 4 * 1000 * 1000};
    EXPECT_EQ(parseError(b.build(), small), "Metafile is too large: 2000 x 1000");
    EXPECT_EQ(parseError(b.build()), "no error");
}

TEST(Wmf, RenderIsTransparentAtNaturalSize)
{
    WmfBuilder b = canvas(40, 30);
    fillWith(b, rgb(255, 0, 0)).rectangle(10, 10, 20, 20);
    QImage image = parsed(b.build()).render();
    EXPECT_EQ(image.size(), QSize(40, 30));
    // A fully transparent corner shows that render() lays no paper under this drawing, while the
    // filled part must come out fully opaque.
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(image.pixel(15, 15), red);
}

// ---- Mapping ----------------------------------------------------------------------------------

TEST(Wmf, AnisotropicWindowStretchesOntoTheFrame)
{
    WmfBuilder b;
    b.placeable(0, 0, 100, 50, 96).setMapMode(MM_ANISOTROPIC).setWindowOrg(0, 0).setWindowExt(1000, 1000);
    fillWith(b, rgb(255, 0, 0)).rectangle(500, 0, 1000, 500);
    // 1000 units span 100 pixels across but 50 down, so the scales are 0.1 and 0.05. The rectangle
    // becomes 50 to 100 by 0 to 25, less the null pen's pixel each way.
    EXPECT_EQ(inkBounds(onWhite(b)), QRect(50, 0, 49, 24));
}

TEST(Wmf, IsotropicWindowKeepsItsAspect)
{
    WmfBuilder b;
    b.placeable(0, 0, 100, 50, 96).setMapMode(MM_ISOTROPIC).setWindowExt(1000, 1000).setViewportExt(100, 50);
    fillWith(b, rgb(255, 0, 0)).rectangle(0, 0, 1000, 1000);
    // The smaller scale (50 / 1000) serves both axes.
    EXPECT_EQ(inkBounds(onWhite(b)), QRect(0, 0, 49, 49));
}

TEST(Wmf, OriginsOffsetsAndScales)
{
    WmfBuilder b = canvas();
    fillWith(b, rgb(255, 0, 0));
    b.setWindowOrg(10, 10).rectangle(10, 10, 20, 20);       // MM_TEXT keeps the window origin
    // The origin moves from x = 10 to x = -30, so logical 10 now lands on pixel 40 and the second
    // square covers columns 40 to 48, clear of the first.
    b.offsetWindowOrg(-40, 0).rectangle(10, 10, 20, 20);
    QImage image = onWhite(b);
    EXPECT_EQ(image.pixel(5, 5), red);
    EXPECT_EQ(image.pixel(45, 5), red);
    EXPECT_EQ(count(image, red), 2 * 9 * 9);  // no pen: the right and bottom edges stay out

    WmfBuilder s;
    // The arguments are multiplier and divisor for x, then for y: 100 * 2 / 1 = 200 and 100 * 1 /
    // 2 = 50. The rectangle then takes half the width, and its height of 200 pixels is cut at the
    // picture's 100.
    s.placeable(0, 0, 100, 100, 96).setMapMode(MM_ANISOTROPIC).setWindowExt(100, 100).scaleWindowExt(2, 1, 1, 2);
    fillWith(s, rgb(0, 0, 255)).rectangle(0, 0, 100, 100);  // window now 200 x 50
    EXPECT_EQ(inkBounds(onWhite(s)), QRect(0, 0, 49, 100));
}

TEST(Wmf, MetricModeRunsUpwards)
{
    // MM_LOMETRIC: tenths of a millimetre, y up; 254 units are 96 pixels.
    WmfBuilder b;
    b.setWindowExt(100, 100);  // sizes the plain picture; ignored by the fixed mode
    // With y running up, the viewport origin at 100 puts logical 0 on the bottom edge. 127 units
    // are 127 * 96 / 254 = 48 pixels, so the square reaches up to row 100 - 48 = 52.
    b.setMapMode(MM_LOMETRIC).setViewportOrg(0, 100);
    fillWith(b, rgb(0, 0, 255)).rectangle(0, 0, 127, 127);
    EXPECT_EQ(inkBounds(onWhite(b)), QRect(0, 52, 47, 47));
}

TEST(Wmf, PlayStretchesTheFrameOntoAnyTarget)
{
    WmfBuilder b = canvas(10, 10);
    fillWith(b, rgb(0, 255, 0)).rectangle(0, 0, 5, 5);
    QImage image = onWhite(parsed(b.build()), QSize(40, 20));
    // The scales are 4 and 2, so the 5 x 5 square becomes 20 x 10. The edge left out is one device
    // pixel, not one scaled unit: 19 x 9, not 16 x 8.
    EXPECT_EQ(inkBounds(image), QRect(0, 0, 19, 9));
}

// ---- Objects, pens, brushes ---------------------------------------------------------------------

TEST(Wmf, CreatedObjectTakesTheFirstFreeSlot)
{
    WmfBuilder b = canvas();
    b.createPen(PS_NULL, 0, 0);                            // slot 0
    b.createBrush(BS_SOLID, rgb(255, 0, 0));               // slot 1
    b.createBrush(BS_SOLID, rgb(0, 255, 0));               // slot 2
    // The pen is selected and slot 1 is not, so slot 1 can be freed at once. If the blue brush
    // were appended instead of filling the gap, it would be number 3 and selecting 1 would not
    // find it.
    b.selectObject(0).deleteObject(1);
    b.createBrush(BS_SOLID, rgb(0, 0, 255));               // takes slot 1 again
    b.selectObject(1).rectangle(0, 0, 50, 50);
    b.selectObject(2).rectangle(50, 0, 100, 50);
    // A table announced too small grows rather than dropping objects.
    QImage image = onWhite(b, 1);
    EXPECT_EQ(image.pixel(10, 10), blue);
    EXPECT_EQ(image.pixel(60, 10), green);
}

TEST(Wmf, ZeroWidthPenIsOneDevicePixelAtAnyScale)
{
    // The picture is 10 units wide and played onto 80 pixels, a scale of 8, so a pen that scaled
    // with the drawing could not pass as one pixel high.
    WmfBuilder b = canvas(10, 10);
    b.createPen(PS_SOLID, 0, rgb(255, 0, 0)).selectObject(0).moveTo(0, 5).lineTo(10, 5);
    QImage image = onWhite(parsed(b.build()), QSize(80, 80));
    QRect ink = inkBounds(image);
    EXPECT_EQ(ink.height(), 1);
    // LineTo leaves out its end point, so the line may stop one pixel short of the full 80. The 7
    // asked of the wide pen below likewise leaves one pixel for rounding.
    EXPECT_GE(ink.width(), 79);

    WmfBuilder wide = canvas(10, 10);
    wide.createPen(PS_SOLID, 1, rgb(255, 0, 0)).selectObject(0).moveTo(0, 5).lineTo(10, 5);
    EXPECT_GE(inkBounds(onWhite(parsed(wide.build()), QSize(80, 80))).height(), 7);  // 1 logical unit = 8 pixels
}

TEST(Wmf, PenStyles)
{
    // Draws one horizontal line across the full 100 pixels with a cosmetic pen of the given style,
    // over white with blue as the background colour. Red pixels are then dashes, blue ones filled
    // gaps and white ones gaps left open.
    auto line = [](int style, int bkMode) {
        WmfBuilder b = canvas(100, 10);
        b.setBkMode(bkMode).setBkColor(rgb(0, 0, 255));
        b.createPen(style, 0, rgb(255, 0, 0)).selectObject(0).moveTo(0, 5).lineTo(100, 5);
        return onWhite(b);
    };
    QImage solid = line(PS_SOLID, TRANSPARENT), dashed = line(PS_DASH, TRANSPARENT), opaque = line(PS_DASH, OPAQUE);
    EXPECT_GE(count(solid, red), 99);
    // The bounds are loose: more than half of the line is dash, and at least a tenth is gap,
    // whatever the exact pattern.
    EXPECT_GT(count(dashed, red), 50);
    EXPECT_LT(count(dashed, red), 90);
    EXPECT_EQ(count(dashed, blue), 0);
    EXPECT_GT(count(opaque, blue), 10);  // the gaps take the background colour
    EXPECT_EQ(count(line(PS_NULL, OPAQUE), red), 0);
}

// A pen 10 wide centred on the outline would spread 5 pixels beyond it, to 15. Here the ink has to
// begin at 20 and end at 79.
TEST(Wmf, InsideFramePenStaysInsideTheFigure)
{
    WmfBuilder b = canvas();
    b.createPen(PS_INSIDEFRAME, 10, rgb(255, 0, 0)).selectObject(0).createBrush(BS_NULL, 0).selectObject(1);
    b.rectangle(20, 20, 80, 80);
    // A wide inside-frame pen reaches the figure's last row and column, as GDI draws it.
    EXPECT_EQ(inkBounds(onWhite(b)), QRect(20, 20, 60, 60));
}

TEST(Wmf, BrushStyles)
{
    // One quadrant for each brush. The pen takes slot 0 and the brushes slots 1 to 4 in order of
    // creation: null, horizontal hatch, vertical hatch, pattern. An object inserted here shifts
    // the numbers after it.
    WmfBuilder b = canvas();
    b.createPen(PS_NULL, 0, 0).selectObject(0);
    b.createBrush(BS_NULL, 0).selectObject(1).rectangle(0, 0, 50, 50);
    b.createBrush(BS_HATCHED, rgb(255, 0, 0), 0).selectObject(2).setBkMode(TRANSPARENT).rectangle(50, 0, 100, 50);
    b.createBrush(BS_HATCHED, rgb(255, 0, 0), 1).selectObject(3).setBkMode(OPAQUE).setBkColor(rgb(0, 255, 0));
    b.rectangle(0, 50, 50, 100);
    // Blue on one diagonal and white on the other, so the pattern repeats every 2 pixels as a
    // checkerboard.
    Bytes dib = wmfbuilder::dib24(2, 2, {0x0000FF, 0xFFFFFF, 0xFFFFFF, 0x0000FF});
    b.createDibPatternBrush(dib).selectObject(4).rectangle(50, 50, 100, 100);
    QImage image = onWhite(b);
    EXPECT_EQ(count(image, white, QRect(0, 0, 49, 49)), 49 * 49);           // null brush
    // A window well inside the quadrant, 32 rows high. Hatch lines are 8 pixels apart, so it holds
    // 4 of them wherever the first one falls. A row counts when its full width is red.
    QRect hatch(56, 8, 32, 32);
    int redRows = 0;                                                         // horizontal hatch
    for (int y = hatch.top(); y <= hatch.bottom(); ++y)
        redRows += count(image, red, QRect(hatch.left(), y, hatch.width(), 1)) == hatch.width();
    EXPECT_EQ(redRows, 4);
    // The fill covers 49 * 49 = 2401 pixels. With one column in eight red, that is 6 or 7 columns,
    // about 300 pixels, and some 2100 stay green, so both limits leave room.
    EXPECT_GT(count(image, green, QRect(0, 50, 49, 49)), 1500);               // opaque hatch background
    EXPECT_GT(count(image, red, QRect(0, 50, 49, 49)), 200);
    EXPECT_EQ(image.pixel(60, 60), blue);                                    // pattern follows the device grid
    EXPECT_EQ(image.pixel(61, 60), white);
    EXPECT_EQ(image.pixel(61, 61), blue);
}

TEST(Wmf, PolygonFillModes)
{
    // A square traced twice: ALTERNATE leaves it empty, WINDING fills it.
    std::vector<int> twice = {10, 10, 90, 10, 90, 90, 10, 90, 10, 10, 90, 10, 90, 90, 10, 90};
    // Mode 1 is ALTERNATE and 2 is WINDING. A ray from the centre crosses the outline twice, an
    // even number, so ALTERNATE calls the point outside; both crossings run the same way, so the
    // winding number is 2 and not zero.
    for (int mode : {1, 2}) {
        WmfBuilder b = canvas();
        fillWith(b, rgb(0, 0, 255)).setPolyFillMode(mode).polygon(twice);
        EXPECT_EQ(onWhite(b).pixel(50, 50), mode == 2 ? blue : white) << "mode " << mode;
    }
}

TEST(Wmf, PieRunsCounterClockwiseFromStartToEnd)
{
    WmfBuilder b = canvas();
    // After the bounding box come the start point (100, 50) and the end point (50, 0), each giving
    // a direction from the centre. Swapping them, or sweeping clockwise, would fill the other
    // three quarters, and the two white checks would fail.
    fillWith(b, rgb(255, 0, 0)).pie(0, 0, 100, 100, 100, 50, 50, 0);  // from 3 o'clock to 12: top right
    QImage image = onWhite(b);
    EXPECT_EQ(image.pixel(75, 30), red);
    EXPECT_EQ(image.pixel(25, 30), white);
    EXPECT_EQ(image.pixel(75, 70), white);
}

// ---- Raster operations ------------------------------------------------------------------------

struct Rop2Case {
    int rop2;
    QRgb expected;  // red pen over a grey (0x808080) destination
};

class Rop2 : public testing::TestWithParam<Rop2Case> {};

TEST_P(Rop2, CombinesPenAndDestination)
{
    WmfBuilder b = canvas(20, 20);
    fillWith(b, rgb(0x80, 0x80, 0x80)).rectangle(0, 0, 20, 20);
    // The grey square is drawn before the mode changes, so it is there as the destination. The red
    // comes from a brush, slot 2, not from a pen: the mode applies to fills as well, and the null
    // pen stays selected.
    b.createBrush(BS_SOLID, rgb(255, 0, 0)).selectObject(2).setRop2(GetParam().rop2).rectangle(5, 5, 15, 15);
    EXPECT_EQ(onWhite(b).pixel(10, 10), GetParam().expected) << "R2 " << GetParam().rop2;
}

// The results follow channel by channel from red FF0000 and grey 808080. XOR gives FF ^ 80 = 7F
// and 00 ^ 80 = 80, so 7F8080; MASKPEN gives FF & 80 = 80 and 00 & 80 = 00, so 800000.
INSTANTIATE_TEST_SUITE_P(Wmf, Rop2,
                         testing::Values(Rop2Case{13, 0xFFFF0000},   // R2_COPYPEN
                                         Rop2Case{1, 0xFF000000},    // R2_BLACK
                                         Rop2Case{16, 0xFFFFFFFF},   // R2_WHITE
                                         Rop2Case{11, 0xFF808080},   // R2_NOP
                                         Rop2Case{6, 0xFF7F7F7F},    // R2_NOT
                                         Rop2Case{7, 0xFF7F8080},    // R2_XORPEN
                                         Rop2Case{9, 0xFF800000},    // R2_MASKPEN
                                         Rop2Case{15, 0xFFFF8080},   // R2_MERGEPEN
                                         Rop2Case{4, 0xFF00FFFF}));  // R2_NOTCOPYPEN

// ---- Clipping and saved states ----------------------------------------------------------------

TEST(Wmf, ClipRectanglesAndRegions)
{
    WmfBuilder b = canvas();
    fillWith(b, rgb(255, 0, 0));
    b.intersectClipRect(10, 10, 60, 60).excludeClipRect(20, 20, 30, 30).rectangle(0, 0, 100, 100);
    QImage image = onWhite(b);
    EXPECT_EQ(inkBounds(image), QRect(10, 10, 50, 50));
    EXPECT_EQ(image.pixel(25, 25), white);
    // The clip is 50 x 50 less a hole of 10 x 10, so 2400 pixels. The rectangle overlaps the clip
    // on every side, so the null pen's missing edge does not show here.
    EXPECT_EQ(count(image, red), 50 * 50 - 100);

    WmfBuilder r = canvas();
    fillWith(r, rgb(0, 0, 255));
    // Slots 0 and 1 are taken by fillWith, so the region is number 2. Its two squares hold 100
    // pixels each, and the fill shows in both.
    r.createRegion({{0, 0, 10, 10}, {50, 50, 60, 60}}).selectClipRegion(2).rectangle(0, 0, 100, 100);
    r.selectClipRegion(0);  // a pen, not a region: nothing changes
    r.rectangle(0, 0, 100, 100);
    EXPECT_EQ(count(onWhite(r), blue), 200);
}

TEST(Wmf, NullRegionResetsTheClip)
{
    WmfBuilder b = canvas();
    fillWith(b, rgb(0, 255, 0));
    // GDI plays an empty slot as the null region.
    b.intersectClipRect(0, 0, 10, 10).selectClipRegion(5).rectangle(0, 0, 100, 100);
    // The clip is gone altogether, not merely left at 10 x 10: the rectangle shows in full, less
    // the column and row the null pen leaves out.
    EXPECT_EQ(count(onWhite(b), green), 99 * 99);
}

TEST(Wmf, RestoreDCBringsBackStateAndClip)
{
    WmfBuilder b = canvas();
    fillWith(b, rgb(255, 0, 0));
    // This first save holds the red brush, no clip and the origin at 0. The pixel checked lies
    // outside the 10 x 10 clip set later, so it is red only if both clip and brush have come back.
    b.saveDC();
    b.createBrush(BS_SOLID, rgb(0, 0, 255)).selectObject(2).intersectClipRect(0, 0, 10, 10);
    b.saveDC().setWindowOrg(50, 50);
    b.restoreDC(-2);  // back past both saves
    b.rectangle(20, 20, 40, 40);
    QImage image = onWhite(b);
    EXPECT_EQ(image.pixel(30, 30), red);

    WmfBuilder absolute = canvas();
    fillWith(absolute, rgb(255, 0, 0));
    // A positive number names a saved state counted from 1, so 1 returns to the first save and its
    // red brush. The -5 after it asks for more states than are left and has to change nothing.
    absolute.saveDC().createBrush(BS_SOLID, rgb(0, 0, 255)).selectObject(2).saveDC().restoreDC(1).restoreDC(-5);
    absolute.rectangle(20, 20, 40, 40);
    EXPECT_EQ(onWhite(absolute).pixel(30, 30), red);
}

// ---- Text -------------------------------------------------------------------------------------

struct AlignCase {
    int align;
    const char* what;
};

class TextAlign : public testing::TestWithParam<AlignCase> {};

TEST_P(TextAlign, PlacesTheTextAroundItsPoint)
{
    WmfBuilder b = canvas(200, 100);
    b.createFont(-20, "Arial").selectObject(0).setBkMode(TRANSPARENT).setTextAlign(GetParam().align);
    b.textOut(100, 50, "Hello");
    QRect ink = inkBounds(onWhite(b));
    ASSERT_FALSE(ink.isEmpty());
    // The flags are two fields, not single bits: mask 6 holds the horizontal choice (0 left, 2
    // right, 6 centre) and mask 24 the vertical one (0 top, 8 bottom, 24 baseline). Testing the
    // bit for 2 alone would take centre for right.
    int h = GetParam().align & 6, v = GetParam().align & 24;
    // The 3 pixels allow for the blank space a glyph carries at its sides, which depends on the
    // font the system supplies for the name asked for.
    if (h == 0)
        EXPECT_NEAR(ink.left(), 100, 3) << GetParam().what;
    else if (h == 2)
        EXPECT_NEAR(ink.right(), 100, 3) << GetParam().what;
    else
        EXPECT_NEAR(ink.center().x(), 100, 3) << GetParam().what;
    if (v == 0)
        EXPECT_GE(ink.top(), 50) << GetParam().what;
    else if (v == 8)
        EXPECT_LE(ink.bottom(), 50) << GetParam().what;
    else
        EXPECT_NEAR(ink.bottom(), 49, 1) << GetParam().what;  // no descenders in "Hello"
}

INSTANTIATE_TEST_SUITE_P(Wmf, TextAlign,
                         testing::Values(AlignCase{0, "left top"}, AlignCase{2, "right top"},
                                         AlignCase{6, "center top"}, AlignCase{8, "left bottom"},
                                         AlignCase{24, "left baseline"}, AlignCase{6 | 24, "center baseline"}));

TEST(Wmf, TextBackgroundAndOpaqueRectangle)
{
    WmfBuilder b = canvas(200, 100);
    b.createFont(-20, "Arial").selectObject(0).setBkColor(rgb(0, 255, 0)).setTextColor(rgb(255, 0, 0));
    b.setBkMode(OPAQUE).textOut(10, 10, "Hi");
    b.setBkMode(TRANSPARENT).extTextOut(10, 60, 2, {100, 50, 190, 90}, "");  // ETO_OPAQUE, no text
    QImage image = onWhite(b);
    // Lower limits rather than exact counts, since the shapes of the glyphs depend on the
    // installed font.
    EXPECT_GT(count(image, green, QRect(0, 0, 100, 50)), 50);
    EXPECT_GT(count(image, red, QRect(0, 0, 100, 50)), 20);
    // ETO_OPAQUE fills its rectangle with the background colour even though the mode is
    // TRANSPARENT and the string is empty. Unlike a null-pen rectangle it fills the full 90 x 40.
    EXPECT_EQ(count(image, green, QRect(100, 50, 90, 40)), 90 * 40);
}

TEST(Wmf, ExtTextOutClipsAndFollowsItsAdvances)
{
    WmfBuilder b = canvas(200, 100);
    b.createFont(-30, "Arial").selectObject(0).setBkMode(TRANSPARENT);
    b.extTextOut(10, 10, 4, {10, 10, 30, 60}, "WWWW");                    // ETO_CLIPPED
    b.extTextOut(10, 60, 0, {}, "II", {100, 10});                          // wide advances
    QImage image = onWhite(b);
    // The clip's right side, 30, is exclusive, so column 29 is the last that may hold ink. The two
    // halves of the image are looked at apart because the second string reaches much further
    // right.
    EXPECT_LE(inkBounds(image.copy(0, 0, 200, 50)).right(), 29);
    QRect second = inkBounds(image.copy(0, 50, 200, 50));
    // The first advance puts the second letter at 10 + 100 = 110. By the font's own advance for a
    // narrow letter it would stand only a few pixels from the first.
    EXPECT_GE(second.right(), 110);
}

TEST(Wmf, RotatedTextRunsUpwards)
{
    WmfBuilder b = canvas(200, 200);
    // The last font argument is the angle in tenths of a degree, counter-clockwise, so 900 turns
    // the baseline to run straight up. The text starts at (100, 150) and ends above it, with 2
    // pixels allowed for smoothing.
    b.createFont(-20, "Arial", 400, 900).selectObject(0).setBkMode(TRANSPARENT).setTextAlign(24);
    b.textOut(100, 150, "Rotated");
    QRect ink = inkBounds(onWhite(b));
    EXPECT_GT(ink.height(), ink.width() * 2);
    EXPECT_LE(ink.bottom(), 152);
}

TEST(Wmf, SmoothedTextOnATransparentPictureLooksAsOnWhite)
{
    // Grey edges over nothing are the text's colour, partly transparent: laid on white they are
    // the pixels the text has when drawn on white.
    WmfBuilder b = canvas(120, 40);
    b.createFont(-24, "Arial").selectObject(0).setBkMode(TRANSPARENT).setTextColor(rgb(200, 0, 40)).textOut(4, 4, "Grey");
    const WmfPicture& picture = parsed(b.build());
    // ARGB32 holds colours that are not multiplied by alpha, which is what the blending below
    // starts from. Note that in this test white is the reference image and hides the colour
    // constant.
    QImage transparent = picture.render().convertToFormat(QImage::Format_ARGB32);
    QImage white = onWhite(picture);
    int partial = 0, apart = 0;
    for (int y = 0; y < white.height(); ++y)
        for (int x = 0; x < white.width(); ++x) {
            QRgb t = transparent.pixel(x, y), w = white.pixel(x, y);
            int a = qAlpha(t);
            partial += a > 0 && a < 255;
            // Lays one channel over white and rounds to nearest. A channel of 200 at alpha 128
            // gives (200 * 128 + 255 * 127 + 127) / 255 = 227. The check below allows 2 either way
            // for the rounding already in the stored pixel.
            auto laid = [&](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
            apart += std::abs(laid(qRed(t)) - qRed(w)) > 2 || std::abs(laid(qGreen(t)) - qGreen(w)) > 2
                     || std::abs(laid(qBlue(t)) - qBlue(w)) > 2;
        }
    // Makes sure there are smoothed edges to compare. Text drawn without smoothing would pass the
    // next check without testing it.
    EXPECT_GT(partial, 20);
    EXPECT_EQ(apart, 0);
}

// ---- Bit blocks -------------------------------------------------------------------------------

namespace {

Bytes quarters()  // red, green / blue, white
{
    return wmfbuilder::dib24(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
}

} // namespace

TEST(Wmf, StretchDibStretchesAndMirrors)
{
    WmfBuilder b = canvas();
    b.stretchDib(0, 0, 40, 40, 0, 0, 2, 2, quarters());
    // A negative width runs left from x = 100 to 60, so the source's left column ends up on the
    // right: red at 95 and green at 65.
    b.stretchDib(100, 50, -40, 40, 0, 0, 2, 2, quarters());  // mirrored left to right
    QImage image = onWhite(b);
    EXPECT_EQ(image.pixel(5, 5), red);
    EXPECT_EQ(image.pixel(35, 5), green);
    EXPECT_EQ(image.pixel(5, 35), blue);
    EXPECT_EQ(image.pixel(95, 55), red);
    EXPECT_EQ(image.pixel(65, 55), green);
}

TEST(Wmf, StretchDibSourceRectangleCountsFromTheBottom)
{
    WmfBuilder b = canvas();
    // Source y = 0 is the bottom row of the bitmap, so this 1 x 1 piece is blue; counted from the
    // top it would be red.
    b.stretchDib(0, 0, 10, 10, 0, 0, 1, 1, quarters());  // the bottom-left pixel
    EXPECT_EQ(onWhite(b).pixel(5, 5), blue);
}

TEST(Wmf, PaletteIndicesMapThroughTheSelectedPalette)
{
    // A 2 x 1 DIB of 1 bit per pixel whose colour table holds palette indices 1 and 0.
    Bytes dib;
    // The header is written by hand: 40 bytes long, width 2, height 1, then one plane and 1 bit
    // per pixel. The six values after that include the 2 colours in use.
    for (std::uint32_t v : {40u, 2u, 1u})
        wmfbuilder::put32(dib, v);
    wmfbuilder::put16(dib, 1);
    wmfbuilder::put16(dib, 1);
    for (std::uint32_t v : {0u, 4u, 0u, 0u, 2u, 0u})
        wmfbuilder::put32(dib, v);
    // With palette indices the colour table holds 16-bit words instead of four-byte colours. Entry
    // 0 holds index 1, green, and entry 1 holds index 0, red, so reading the bits as palette
    // indices directly would swap the halves.
    wmfbuilder::put16(dib, 1);
    wmfbuilder::put16(dib, 0);
    // 0x40 is 01 in its top two bits: the left pixel is 0 and the right one 1. The row is padded
    // to four bytes, as DIB rows are.
    for (int b : {0x40, 0, 0, 0})
        dib.push_back(std::uint8_t(b));
    WmfBuilder b = canvas(20, 10);
    b.createPalette({0xFF0000, 0x00FF00}).selectPalette(0).realizePalette();
    b.stretchDib(0, 0, 20, 10, 0, 0, 2, 1, dib, SRCCOPY, 1);  // DIB_PAL_COLORS
    // A top byte of 1 marks a colour value as a palette index, held in the low word, so the text
    // colour is entry 1 and the pen's is entry 0.
    b.setTextColor(0x01000001).setBkMode(TRANSPARENT).createPen(PS_SOLID, 0, 0x01000000).selectObject(1);
    b.moveTo(0, 9).lineTo(20, 9);  // PALETTEINDEX(0)
    QImage image = onWhite(b);
    EXPECT_EQ(image.pixel(2, 2), green);
    EXPECT_EQ(image.pixel(15, 2), red);
    EXPECT_EQ(image.pixel(15, 9), red);
}

struct BlitCase {
    std::uint32_t rop;
    QRgb expected;  // a red source over a grey (0x808080) destination, a green brush
};

class TernaryRop : public testing::TestWithParam<BlitCase> {};

TEST_P(TernaryRop, CombinesSourcePatternAndDestination)
{
    WmfBuilder b = canvas(20, 20);
    fillWith(b, rgb(0x80, 0x80, 0x80)).rectangle(0, 0, 20, 20);
    b.createBrush(BS_SOLID, rgb(0, 255, 0)).selectObject(2);
    // The red source covers pixels 5 to 14 over the grey, so the pixel at (10, 10) has all three
    // operands: source, selected brush and destination.
    b.dibBitBlt(5, 5, 10, 10, 0, 0, wmfbuilder::dib24(10, 10, std::vector<std::uint32_t>(100, 0xFF0000)), GetParam().rop);
    EXPECT_EQ(onWhite(b).pixel(10, 10), GetParam().expected) << std::hex << GetParam().rop;
}

// SRCERASE is source & ~destination: FF & 7F = 7F in red and 0 elsewhere. MERGECOPY is source &
// pattern, and red and green share no bits, so black. PATINVERT is pattern ^ destination: 00 ^ 80
// = 80 and FF ^ 80 = 7F, so 807F80.
INSTANTIATE_TEST_SUITE_P(Wmf, TernaryRop,
                         testing::Values(BlitCase{SRCCOPY, 0xFFFF0000}, BlitCase{SRCAND, 0xFF800000},
                                         BlitCase{SRCINVERT, 0xFF7F8080}, BlitCase{NOTSRCCOPY, 0xFF00FFFF},
                                         BlitCase{0x00EE0086 /* SRCPAINT */, 0xFFFF8080},
                                         BlitCase{0x00440328 /* SRCERASE */, 0xFF7F0000},
                                         BlitCase{0x00C000CA /* MERGECOPY */, 0xFF000000},
                                         BlitCase{PATCOPY, 0xFF00FF00}, BlitCase{DSTINVERT, 0xFF7F7F7F},
                                         BlitCase{BLACKNESS, 0xFF000000}, BlitCase{WHITENESS, 0xFFFFFFFF},
                                         BlitCase{0x005A0049 /* PATINVERT */, 0xFF807F80}));

TEST(Wmf, SourceBeyondTheBitmapDrawsOnlyTheBitmap)
{
    WmfBuilder b = canvas(40, 40);
    Bytes red10 = wmfbuilder::dib24(10, 10, std::vector<std::uint32_t>(100, 0xFF0000));
    // The blit asks for 20 x 20 from a bitmap of 10 x 10: the part with no source pixels must stay
    // as it was.
    b.dibBitBlt(0, 0, 20, 20, 0, 0, red10, NOTSRCCOPY);
    // 32000 source pixels on 40 make 800 to one, so the whole bitmap would cover 10 / 800 of a
    // pixel and must leave no mark.
    b.stretchDib(0, 0, 40, 40, 0, 0, 32000, 32000, red10, NOTSRCCOPY);  // far past it: less than a pixel
    QImage image = onWhite(b);
    EXPECT_EQ(inkBounds(image), QRect(0, 0, 10, 10));
    EXPECT_EQ(image.pixel(5, 5), 0xFF00FFFF);
}

TEST(Wmf, PatBltWithoutSource)
{
    WmfBuilder b = canvas(20, 20);
    b.createBrush(BS_SOLID, rgb(0, 0, 255)).selectObject(0).patBlt(0, 0, 10, 10, PATCOPY).patBlt(10, 10, 10, 10, BLACKNESS);
    b.patBlt(0, 10, 10, 10, SRCCOPY);  // needs a source: nothing to copy
    QImage image = onWhite(b);
    EXPECT_EQ(image.pixel(5, 5), blue);
    EXPECT_EQ(image.pixel(15, 15), black);
    EXPECT_EQ(image.pixel(5, 15), white);
}

TEST(Wmf, PictureThatCombinesWithWhatIsBeneathRendersOnWhite)
{
    // An AND blit leaves the page where its source is white; over nothing it would draw black.
    // Such a picture is rendered on white, as it is drawn onto a page; any other stays transparent
    // where it draws nothing (the corner here).
    Bytes whiteAndBlack = wmfbuilder::dib24(2, 1, {0xFFFFFF, 0x000000});
    // onWhite is the expected answer of readsDestination(): true when the raster operation's
    // result depends on what is already there. The two false cases repeat true ones with a plain
    // copy operation.
    struct Case {
        const char* name;
        WmfBuilder picture;
        bool onWhite;
    } cases[] = {
        {"and blit", canvas(20, 20).stretchDib(0, 0, 10, 10, 0, 0, 2, 1, whiteAndBlack, SRCAND), true},
        {"xor pen", canvas(20, 20).setRop2(7).moveTo(0, 5).lineTo(10, 5), true},
        {"inverted destination", canvas(20, 20).patBlt(0, 0, 5, 5, DSTINVERT), true},
        {"copy blit", canvas(20, 20).stretchDib(0, 0, 10, 10, 0, 0, 2, 1, whiteAndBlack, SRCCOPY), false},
        {"copy pen", canvas(20, 20).setRop2(13).moveTo(0, 5).lineTo(10, 5), false},
    };
    for (const Case& c : cases) {
        // The const reference keeps the returned temporary alive to the end of the loop body.
        const WmfPicture& picture = parsed(c.picture.build());
        EXPECT_EQ(picture.readsDestination(), c.onWhite) << c.name;
        QImage rendered = picture.render().convertToFormat(QImage::Format_ARGB32);
        // None of the drawings reaches this corner, so it shows what render() started from: opaque
        // white, or 0 for nothing at all.
        EXPECT_EQ(rendered.pixel(19, 19), c.onWhite ? white : 0u) << c.name;
        if (c.onWhite) {
            // Beyond the white corner, the rendering has to equal a playback onto white paper
            // pixel for pixel.
            EXPECT_EQ(rendered.convertToFormat(QImage::Format_RGB32), onWhite(picture)) << c.name;
        }
    }
}

TEST(Wmf, MonochromeBitmapTakesTextAndBackgroundColours)
{
    WmfBuilder b = canvas(20, 20);
    b.setTextColor(rgb(255, 0, 0)).setBkColor(rgb(0, 0, 255));
    // 8 x 2: the first row all 0 bits, the second all 1 bits; rows padded to a word.
    b.bitBltMono(0, 0, 8, 2, {0x00, 0x00, 0xFF, 0x00}, 2);
    QImage image = onWhite(b);
    // A 0 bit takes the text colour and a 1 bit the background colour, so the first row is red and
    // the second blue. The device's default black and white must not show.
    EXPECT_EQ(image.pixel(3, 0), red);
    EXPECT_EQ(image.pixel(3, 1), blue);
}

TEST(Wmf, SetPixel)
{
    WmfBuilder b = canvas(10, 10);
    b.setPixel(3, 4, rgb(0, 255, 0));
    QImage image = onWhite(b);
    EXPECT_EQ(image.pixel(3, 4), green);
    // 99 of the 100 pixels stay white, so the record marks a single pixel.
    EXPECT_EQ(count(image, white), 99);
}

// ---- Drawing straight into the picture's pixels -------------------------------------------------

namespace {

// Figures of every kind in pens, brushes, raster operations and clips that change as they go.
Bytes mixedDrawing()
{
    // The slots follow from the order of creation: pens 0 to 3, brushes 4 to 6, regions 7 and 8.
    // The loop below selects by these numbers, so a new object belongs at the end of the list.
    WmfBuilder b = canvas(200, 150);
    b.createPen(PS_SOLID, 0, rgb(200, 0, 0)).createPen(PS_DASH, 0, rgb(0, 128, 0)).createPen(PS_NULL, 0, 0);
    b.createPen(PS_SOLID, 4, rgb(0, 0, 0)).createBrush(BS_SOLID, rgb(10, 200, 30));
    b.createBrush(BS_HATCHED, rgb(50, 50, 250), 3).createBrush(BS_NULL, 0).createRegion({{20, 20, 180, 130}});
    b.createRegion({{0, 0, 60, 30}, {100, 40, 150, 42}, {10, 50, 190, 100}, {30, 120, 40, 150}});
    std::uint32_t state = 7;
    // A generator with a fixed seed, so a failure can be repeated. The unsigned product wraps by
    // definition, and the shift leaves 24 bits, so the int is not negative and the remainder lies
    // in 0 to range - 1.
    auto next = [&](int range) { return int((state = state * 1664525u + 1013904223u) >> 8) % range; };
    // Plain copy, 13, stands here twice so that it comes up more often than XOR, NOT, black, white
    // and AND.
    const int rops[] = {13, 13, 7, 6, 1, 16, 9};
    for (int i = 0; i < 600; ++i) {
        if (i % 17 == 0)
            b.selectObject(next(4));
        if (i % 13 == 0)
            b.selectObject(4 + next(3));
        if (i % 29 == 0)
            b.setRop2(rops[next(7)]);
        if (i % 31 == 0)
            b.setBkMode(1 + next(2)).setBkColor(rgb(next(256), next(256), next(256)));
        // Within each hundred figures the clip goes from one large rectangle to four separate
        // ones, one of them 2 rows high, and then to none. Saves and restores in between also
        // change it.
        if (i % 100 == 0)
            b.selectClipRegion(7);
        if (i % 100 == 30)
            b.selectClipRegion(8);
        if (i % 100 == 50)
            b.selectClipRegion(100);  // an empty slot: no clip
        // Saves and restores pair up: the last save is at 564 and its restore at 594, before the
        // loop ends at 600. A restore also undoes the pens, brushes, modes and clips chosen since
        // its save.
        if (i % 47 == 0)
            b.saveDC().intersectClipRect(next(100), next(75), 100 + next(100), 75 + next(75));
        if (i % 47 == 30)
            b.restoreDC(-1);
        // Positions run from -5 to 204 and -5 to 154, so some figures cross the edges of the 200 x
        // 150 picture.
        int x = next(210) - 5, y = next(160) - 5;
        switch (next(5)) {
        // Sides run from -3 to 26, so empty and reversed rectangles come up as well.
        case 0: b.rectangle(x, y, x + next(30) - 3, y + next(30) - 3); break;
        case 1: b.polygon({x, y, x + next(25), y + next(25), x - next(15), y + next(20)}); break;
        case 2: b.moveTo(x, y).lineTo(next(200), next(150)); break;
        case 3: b.polyline({x, y, x + next(40), y, x + next(40), y + next(40)}); break;
        default: b.ellipse(x, y, x + next(20), y + next(20)); break;
        }
    }
    return b.build(10);
}

// Played onto a white image of format, shifted and clipped as a caller that draws one tile does.
QImage playedInto(const WmfPicture& picture, QImage::Format format)
{
    QImage image(230, 170, format);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(12, 9);
    // Set after the shift, so in image pixels the clip covers columns 7 to 186 and rows 12 to 151.
    // It cuts the picture, which would reach column 211 and row 158, at its top, right and bottom.
    painter.setClipRect(QRect(-5, 3, 180, 140));
    picture.play(painter, QRectF(0, 0, 200, 150));
    // The painter has to finish with the image before the image is read and converted.
    painter.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Runs of plain colour go straight into a 32-bit image's pixels; a 24-bit image takes everything
// through the painter. Both give the same picture.
TEST(Wmf, PixelsWrittenDirectlyMatchThePainters)
{
    // Both playbacks use this one parsed picture, so they can differ only in how pixels are
    // written.
    WmfPicture picture = parsed(mixedDrawing());
    QImage direct = playedInto(picture, QImage::Format_RGB32);
    // This format also has 8 bits per channel, so converting it to 32 bits loses nothing and the
    // comparison can ask for exact equality.
    QImage painted = playedInto(picture, QImage::Format_RGB888);
    // Two blank images would match as well, so this asks for real drawing first.
    EXPECT_GT(direct.width() * direct.height() - count(direct, white), 5000);  // it draws
    int differ = 0;
    for (int y = 0; y < direct.height(); ++y)
        for (int x = 0; x < direct.width(); ++x)
            differ += direct.pixel(x, y) != painted.pixel(x, y);
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(direct.pixel(6, 50), white);  // the caller's clip
}

// ---- Hostile input ----------------------------------------------------------------------------

TEST(Wmf, EndlessFullFillsAreTooComplexToDraw)
{
    WmfBuilder b = canvas(1000, 1000);
    fillWith(b, rgb(255, 0, 0));
    // Cut to the canvas, one fill is a million pixels, and 200,000 of them make 2 * 10^11. The
    // cost lies in the area drawn, not in the number of records, which the next test exceeds.
    for (int i = 0; i < 200000; ++i)
        b.rectangle(-32000, -32000, 32000, 32000);
    // The refusal comes from parsing, before anything is played by the caller. rfind with position
    // 0 finds the text only at the start, so what follows it in the message is left open.
    EXPECT_EQ(parseError(b.build()).rfind("Metafile is too complex to draw", 0), 0u);
}

// A million records of the usual kinds, each a small drawing: all of them show, the last too.
TEST(Wmf, MillionRecordsDrawToTheEnd)
{
    WmfBuilder b = canvas(1000, 1000);
    fillWith(b, rgb(0, 0, 255));
    // Squares of 3 units, 2 x 2 pixels with the null pen, go along each row of 990 positions and
    // then down, starting again at the top after 990 rows. They end at column and row 991, so the
    // red square's centre at 995 belongs to the last record alone.
    for (int i = 0; i < 999990; ++i)
        b.rectangle(i % 990, i / 990 % 990, i % 990 + 3, i / 990 % 990 + 3);
    b.createBrush(BS_SOLID, rgb(255, 0, 0)).selectObject(2).rectangle(990, 990, 1000, 1000);
    QImage image = onWhite(b);
    EXPECT_EQ(image.pixel(995, 995), red);
    EXPECT_EQ(image.pixel(500, 500), blue);
}

// Each part is within the limit; the picture holding them all is not, and says so before it
// takes their memory.
TEST(Wmf, ObjectsAndBitmapsShareOnePictureBudget)
{
    struct Case {
        const char* what;
        int brushes, bitmaps;
        bool fits;
    };
    const Bytes dib = wmfbuilder::dib24(128, 128, std::vector<std::uint32_t>(128 * 128, 0x00FF00));  // 64 KB decoded
    for (Case c : {Case{"one brush", 1, 0, true}, Case{"one bitmap", 0, 1, true}, Case{"brushes", 4, 0, false},
                   Case{"brush and bitmaps", 1, 2, false}}) {
        SCOPED_TRACE(c.what);
        WmfBuilder b = canvas(100, 100);
        // A brush is deleted before the next one is made, yet four are refused where one passes:
        // the budget adds up what the picture decodes over its whole run, not what is held at one
        // moment.
        for (int i = 0; i < c.brushes; ++i)
            b.createDibPatternBrush(dib).selectObject(0).rectangle(0, 0, 100, 100).deleteObject(0);
        for (int i = 0; i < c.bitmaps; ++i)
            b.stretchDib(0, 0, 100, 100, 0, 0, 128, 128, dib);
        formats::Limits limits{.maxPixelBytes = 256u << 10};
        std::string error = parseError(b.build(), limits);
        if (c.fits)
            EXPECT_EQ(error, "no error");
        else
            EXPECT_EQ(error, "Metafile is too large: its objects and bitmaps need more than 256 KB");
    }
}

// A few kilobytes whose bitmaps claim gigabytes, at the program's own limit: refused before any
// of it is decoded.
TEST(Wmf, GigabytesOfClaimedBitmapsAreRefusedUpFront)
{
    WmfBuilder b = canvas(100, 100);
    // Decoded at 4 bytes per pixel, one of these is 16384 * 16384 * 4 bytes, a full gigabyte,
    // while its compressed data is next to nothing.
    for (int i = 0; i < 4; ++i)
        b.stretchDib(0, 0, 100, 100, 0, 0, 16384, 16384, wmfbuilder::emptyRleDib(16384, 16384, 0xFF0000));
    Bytes bytes = b.build();
    // Confirms that the size is only claimed. If the builder wrote real pixels, the test would no
    // longer show that the claim alone is enough to refuse.
    ASSERT_LT(bytes.size(), 4096u);
    EXPECT_EQ(parseError(bytes), "Metafile is too large: its objects and bitmaps need more than 1024 MB");
}

// GDI makes no brush of compressed bits or of a bitmap it cannot read: the record takes its slot,
// and selecting it keeps the brush before. So claimed gigabytes of RLE patterns cost nothing.
TEST(Wmf, PatternBrushesGdiCannotMakeSelectAsNothing)
{
    Bytes unreadable = wmfbuilder::dib24(8, 8, std::vector<std::uint32_t>(64, 0x00FF00));
    // Offset 14 of the bitmap header is its bit count, and 7 is not a depth a DIB can have. The
    // rest of the bitmap stays valid.
    unreadable[14] = 7;  // bits per pixel
    for (const Bytes& pattern : {wmfbuilder::emptyRleDib(16384, 16384, 0x00FF00), unreadable}) {
        WmfBuilder b = canvas(10, 10);
        fillWith(b, rgb(255, 0, 0));
        // Slots 0 and 1 hold the null pen and the red brush, so the unusable brush takes 2 and its
        // deletion frees 2 for the next round. The rectangle must still come out red.
        for (int i = 0; i < 16; ++i)
            b.createDibPatternBrush(pattern).selectObject(2).deleteObject(2);
        b.rectangle(0, 0, 10, 10);
        EXPECT_EQ(onWhite(b).pixel(5, 5), red);
    }
}

TEST(Wmf, HugeCoordinatesAndPensDoNotHang)
{
    WmfBuilder b;
    // By the records' own mapping one unit becomes 32767, so a coordinate of 32767 grows to about
    // 1.07 * 10^9, half the range of a 32-bit int. Sums and pen widths at that scale are where
    // arithmetic could wrap.
    b.placeable(0, 0, 100, 100, 96).setMapMode(MM_ANISOTROPIC).setWindowExt(1, 1).setViewportExt(32767, 32767);
    b.createPen(PS_SOLID, 32767, rgb(0, 0, 255)).selectObject(0).createBrush(BS_HATCHED, rgb(0, 0, 0), 5).selectObject(1);
    b.ellipse(-32768, -32768, 32767, 32767).moveTo(-32768, 0).lineTo(32767, 32767);
    // Text 32768 units high, turned by 45 degrees, so neither its size nor its outline stays near
    // the picture.
    b.createFont(-32768, "Arial", 400, 450).selectObject(2).textOut(0, 0, "big");
    WmfPicture picture = parsed(b.build());
    EXPECT_EQ(picture.width(), 100);
    EXPECT_EQ(picture.height(), 100);
    // Playback ends, and what it leaves is made of what the records draw with: the white paper,
    // the black hatching and text, the blue pen; nothing wrapped round into other colours.
    const QImage image = onWhite(picture);
    ASSERT_EQ(image.size(), QSize(100, 100));
    bool ink = false, paper = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Stops at the first wrong pixel, since a plain expectation could report up to 10,000
            // of them.
            ASSERT_TRUE(pixel == white || pixel == black || pixel == blue) << x << "," << y << ": " << std::hex << pixel;
            ink |= pixel == black;
            paper |= pixel == white;
        }
    // The picture lies deep inside the ellipse, far from its outline: the hatch brush shows, its
    // lines and the opaque background between them.
    EXPECT_TRUE(ink && paper);
}

TEST(Wmf, ObjectTableChurnStaysCheap)
{
    WmfBuilder b = canvas(10, 10);
    for (int i = 0; i < 70000; ++i)  // past the largest table there is
        b.createPen(PS_SOLID, 0, rgb(0, 0, 0));
    // The table is full of pens, so slot 0 is the one free place in each round and the brush takes
    // it again. A scan of some 65,000 slots per record would add up to billions of steps over
    // these 100,000 rounds.
    for (int i = 0; i < 100000; ++i)
        b.deleteObject(0).createBrush(BS_SOLID, rgb(0, 0, 255));
    // Slot 0 now holds the last blue brush, and slot 1 still holds a black pen from the first
    // loop, which draws the outline checked at (0, 0).
    b.selectObject(0).selectObject(1).rectangle(0, 0, 10, 10);
    // The header announces no objects at all, so the table has to grow from nothing.
    QImage image = onWhite(b, 0);
    EXPECT_EQ(image.pixel(5, 5), blue);
    EXPECT_EQ(image.pixel(0, 0), black);
}
