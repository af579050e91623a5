/*
 * Checks decodeDib on bitmaps assembled in memory, comparing pictures pixel by pixel and errors
 * and damage notes as exact text. A parameterised sweep crosses header sizes, depths, compressions
 * and row orders: fixtureFor makes the bytes and the expected colours from the same values, so the
 * two cannot drift apart. Most other tests start from the valid 2 x 2 bitmap or a small RLE
 * picture and change the few fields under test. checkRle is also called directly, where a picture
 * would be too large to paint. Expected colours are listed top row first, while RLE codes are
 * written bottom row first.
 */
#include <climits>
#include <string>
#include <vector>

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <zlib.h>

#include "formats/DibBuilder.h"
#include "platform/formats/Dib.h"
#include "platform/formats/DibRle.h"

namespace {

using namespace dibtest;
using formats::decodeDib;
using formats::DibOptions;
using ErrorOrImage = formats::ErrorOr<QImage>;

// At 1 bit a row of 13 pixels takes 2 bytes and is stored in 4; at 24 bits it takes 39 and is
// stored in 40. At 32 bits the row is 52 bytes and fills its stride exactly.
constexpr int width = 13;  // odd, so that every depth pads its rows
constexpr int height = 7;

// Maps a channel of 0..max to 0..255, rounding to the nearest value by adding half the divisor
// first: scale(16, 31) is (4080 + 15) / 31 = 132. max must not be zero.
std::uint32_t scale(std::uint32_t v, std::uint32_t max) { return (v * 255 + max / 2) / max; }

// A picture in one stored form, and the colours it must decode to (top row first).
struct Fixture {
    // What buildDib serialises; its height may be negative for a top-down picture.
    BitmapFields fields;
    // Holds width * height colours, top row first whatever the stored row order, as imageOf reads
    // them.
    std::vector<QRgb> expected;
};

// Takes at least w * h colours. The ARGB32 format keeps the alpha of each colour, so a plain 0 in
// a list stands for a fully transparent pixel.
QImage imageOf(const std::vector<QRgb>& colours, int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, colours[static_cast<std::size_t>(y) * w + x]);
    return image;
}

// Indices with stretches of different values (absolute mode in RLE) and runs of one value.
std::uint32_t indexAt(int x, int y, std::uint32_t count) { return (x < 6 ? x + y : x / 4 + y * 3) % count; }

// Blue is 255 - i, so all 256 indices give different colours and a wrong index cannot pass
// unnoticed. Index 7, for example, gives red 259 % 256 = 3, green 637 % 256 = 125 and blue 248.
// None of the colours depends on the depth, so smaller tables are prefixes of the larger ones.
QRgb paletteColour(std::uint32_t i) { return qRgb(i * 37 % 256, i * 91 % 256, 255 - i); }

// One point of the sweep. The test's name is made from these four fields alone, so two equal
// variants would collide.
struct Variant {
    std::uint32_t headerSize;
    std::uint16_t bitCount;
    // Must be 0 to 3 (BI_RGB to BI_BITFIELDS), because nameOf uses it as an index into a table of
    // four names.
    std::uint32_t compression;
    bool topDown;
};

// GoogleTest wants parameter names that are unique and made of letters, digits and underscores. A
// top-down 16-bit bit-fields picture under a 40-byte header becomes
// header40_16bit_bitfields_topdown.
std::string nameOf(const Variant& v)
{
    static const char* names[] = {"rgb", "rle8", "rle4", "bitfields"};
    return "header" + std::to_string(v.headerSize) + "_" + std::to_string(v.bitCount) + "bit_"
        + names[v.compression] + (v.topDown ? "_topdown" : "");
}

// Fills the stored values and the expected colours in one pass, top row first, then leaves the row
// order to packRows or encodeRle. Expected colours are worked out here with shifts and scale,
// independently of the decoder.
Fixture fixtureFor(const Variant& v)
{
    Fixture f;
    f.fields.headerSize = v.headerSize;
    f.fields.width = width;
    f.fields.height = v.topDown ? -height : height;
    f.fields.bitCount = v.bitCount;
    f.fields.compression = v.compression;
    std::vector<std::uint32_t> values;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Unsigned multiplication wraps, which is well defined and spreads the bits, so
            // neighbouring pixels differ in every channel. The pattern is the same on each run.
            const std::uint32_t seed = static_cast<std::uint32_t>(x * 2654435761u ^ y * 40503u);
            if (v.bitCount <= 8) {
                // Indices stay below the palette size: 4 bits give 0 to 15. Indices past the table
                // have a test of their own.
                const std::uint32_t count = 1u << v.bitCount;
                values.push_back(indexAt(x, y, count));
                f.expected.push_back(paletteColour(values.back()));
            } else if (v.bitCount == 16) {
                // The top bit is unused by 5-5-5 and must not matter.
                values.push_back(seed & 0xFFFF);
                const std::uint32_t p = values.back();
                // Bit-fields are 5-6-5 here and BI_RGB is 5-5-5, so one value gives two colours:
                // 0x8000 is red scale(16, 31) = 132 in the first and black in the second, where
                // the & 31 drops the top bit.
                f.expected.push_back(v.compression == BI_BITFIELDS
                                         ? qRgb(scale(p >> 11, 31), scale(p >> 5 & 63, 63), scale(p & 31, 31))
                                         : qRgb(scale(p >> 10 & 31, 31), scale(p >> 5 & 31, 31), scale(p & 31, 31)));
            } else {
                // 32-bit BI_RGB's fourth byte is padding: the picture stays opaque.
                values.push_back(seed);
                // The stored value keeps its top byte, so 32-bit rows carry noise there; packRows
                // writes just the low three bytes at 24 bits.
                const std::uint32_t p = seed & 0xFFFFFF;
                // The 32-bit masks put red in the lowest byte, the reverse of BI_RGB. The value
                // 0x112233 is therefore red 0x33 and blue 0x11 with bit-fields, and red 0x11 and
                // blue 0x33 without, so a decoder that ignored the masks would fail.
                f.expected.push_back(v.bitCount == 32 && v.compression == BI_BITFIELDS
                                         ? qRgb(p & 0xFF, p >> 8 & 0xFF, p >> 16)
                                         : qRgb(p >> 16, p >> 8 & 0xFF, p & 0xFF));
            }
        }
    // colorsUsed stays 0, so the decoder has to derive the table's length from the depth. That is
    // why the table must be written in full: with fewer entries the pixels would start too early.
    if (v.bitCount <= 8) {
        for (std::uint32_t i = 0; i < (1u << v.bitCount); ++i)
            f.fields.palette.push_back(paletteColour(i));
    }
    // buildDib puts these after a 40-byte header and at byte 40 inside the larger Windows headers.
    // The fourth mask is 0, meaning no alpha, so the expected colours are opaque.
    if (v.compression == BI_BITFIELDS)
        f.fields.masks = v.bitCount == 16 ? std::array<std::uint32_t, 4>{0xF800, 0x07E0, 0x001F, 0}
                                        : std::array<std::uint32_t, 4>{0xFF, 0xFF00, 0xFF0000, 0};
    // encodeRle takes no row order and writes the bottom row first, so an RLE variant must not be
    // top-down; allVariants keeps to that.
    if (v.compression == BI_RLE8 || v.compression == BI_RLE4)
        f.fields.bits = encodeRle(values, width, height, v.compression == BI_RLE4);
    else
        f.fields.bits = packRows(values, width, height, v.bitCount, v.topDown);
    return f;
}

// Lists the combinations that each header can express. The 12-byte header yields 4 variants (1, 4,
// 8 and 24 bits), the 40-byte one 20: seven depths in two orientations, two RLE forms, and
// bit-fields at two depths in two orientations.
std::vector<Variant> allVariants()
{
    std::vector<Variant> variants;
    for (std::uint32_t header : {12u, 16u, 40u, 52u, 56u, 64u, 108u, 124u}) {
        const bool core = header == 12;
        // Headers of 16 and 64 bytes are the OS/2 2.x forms. Compression 3 means Huffman coding
        // under the 64-byte header, so bit-fields are left to the others.
        const bool windows = header == 40 || header == 52 || header == 56 || header >= 108;
        for (std::uint16_t bits : {1, 2, 4, 8, 16, 24, 32}) {
            if (core && (bits == 2 || bits == 16 || bits == 32))
                continue;  // not in the OS/2 1.x format
            std::vector<std::uint32_t> compressions = {BI_RGB};
            // A 16-byte header ends right after the bit count and has no compression field, so it
            // can only describe uncompressed rows.
            if (header > 16 && bits == 8)
                compressions.push_back(BI_RLE8);
            if (header > 16 && bits == 4)
                compressions.push_back(BI_RLE4);
            if (windows && (bits == 16 || bits == 32))
                compressions.push_back(BI_BITFIELDS);
            for (std::uint32_t c : compressions) {
                variants.push_back({header, bits, c, false});
                // The 12-byte header stores its height in 16 unsigned bits, where -7 would read as
                // 65529, and RLE has no top-down form.
                if (!core && c != BI_RLE8 && c != BI_RLE4)
                    variants.push_back({header, bits, c, true});
            }
        }
    }
    return variants;
}

class DibVariants : public testing::TestWithParam<Variant> {};

TEST_P(DibVariants, DecodesToTheStoredColours)
{
    const Fixture f = fixtureFor(GetParam());
    auto result = decodeDib(buildDib(f.fields));
    ASSERT_FALSE(result.isError()) << result.error().message();
    // Checked apart from the pixels, because pictureDifference converts both pictures to ARGB32
    // and would hide another format. decodeDib gives this format even for palette pictures.
    EXPECT_EQ(result.value().format(), QImage::Format_ARGB32);
    EXPECT_EQ(pictureDifference(result.value(), imageOf(f.expected, width, height)), "");
}

// The lambda supplies the suffix of each test's name, so a failure tells which header, depth and
// compression broke.
INSTANTIATE_TEST_SUITE_P(AllHeadersDepthsAndCompressions, DibVariants, testing::ValuesIn(allVariants()),
                         [](const auto& info) { return nameOf(info.param); });

// Large pictures are converted in bands of rows on several threads; every row must still land on
// its own line, in both orientations.
TEST(DibLarge, BandsOfRowsLandOnTheirLines)
{
    // x takes the low 10 bits and y the bits above, so every pixel names its own position. The
    // largest value is 4098 << 10 | 1023 = 4197375, which fits in the 24 bits stored.
    constexpr int w = 1024, h = 4099;  // a row count that does not divide evenly
    for (bool topDown : {false, true}) {
        BitmapFields fields;
        fields.width = w;
        fields.height = topDown ? -h : h;
        fields.bitCount = 24;
        std::vector<std::uint32_t> values(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                values[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint32_t>(y << 10 | x);
        fields.bits = packRows(values, w, h, 24, topDown);
        auto result = decodeDib(buildDib(fields));
        ASSERT_FALSE(result.isError()) << result.error().message();
        // The first and last pixel of each row are enough to show a row on the wrong line or
        // shifted sideways, and keep the loop short. 0xFF000000 is the opaque alpha that a 24-bit
        // picture gets.
        for (int y = 0; y < h; ++y)
            for (int x : {0, w - 1})
                ASSERT_EQ(result.value().pixel(x, y), 0xFF000000 | static_cast<QRgb>(y << 10 | x))
                    << "topDown " << topDown << " at (" << x << ", " << y << ")";
    }
}

// Applies one change to the valid 2 x 2 bitmap and serialises the result. The palette and bits are
// not adapted to the change, so a case must fail on the changed field before the decoder gets to
// data that no longer fits.
template <class Change>
Bytes broken(Change change)
{
    BitmapFields fields = twoByTwo();
    change(fields);
    return buildDib(fields);
}

// One input that must be refused. The name becomes part of the test's name, so it has to be unique
// and alphanumeric.
struct BadCase {
    const char* name;
    Bytes bytes;
    std::string message;
};

std::vector<BadCase> badCases()
{
    // Its layout gives the cut positions below: 40 bytes of header, 2 palette entries of 4 bytes
    // up to byte 48, then 2 rows padded to 4 bytes, 56 in all. Cutting at 30, 45 and 55 bytes
    // therefore lands in the header, the palette and the pixels.
    Bytes valid = buildDib(twoByTwo());
    // Where one change would trip two checks, the expected message also fixes their order. Huge
    // still carries only 8 bytes of pixels, for example, and must be refused for its size rather
    // than for missing data. The OS/2 cases need the 64-byte header, under which compressions 3
    // and 4 have other meanings.
    return {
        {"Empty", {}, "truncated header: need 4 bytes, have 0"},
        {"HeaderCut", Bytes(valid.begin(), valid.begin() + 30), "truncated header: need 40 bytes, have 30"},
        {"UnknownHeaderSize", broken([](BitmapFields& s) { s.headerSize = 66; }), "unknown header size 66"},
        {"ZeroWidth", broken([](BitmapFields& s) { s.width = 0; }), "width 0 is not positive"},
        {"NegativeWidth", broken([](BitmapFields& s) { s.width = -127; }), "width -127 is not positive"},
        {"ZeroHeight", broken([](BitmapFields& s) { s.height = 0; }), "height is zero"},
        {"MostNegativeHeight", broken([](BitmapFields& s) { s.height = INT_MIN; }), "height -2147483648 is out of range"},
        {"Planes", broken([](BitmapFields& s) { s.planes = 30000; }), "planes is 30000, not 1"},
        {"BitCount", broken([](BitmapFields& s) { s.bitCount = 30000; }), "unsupported bit count 30000"},
        {"BitCount64", broken([](BitmapFields& s) { s.bitCount = 64; }), "unsupported bit count 64"},
        {"Rle8Depth", broken([](BitmapFields& s) { s.compression = BI_RLE8, s.bitCount = 4; }),
         "RLE8 needs 8 bits per pixel, not 4"},
        {"Rle4Depth", broken([](BitmapFields& s) { s.compression = BI_RLE4; }), "RLE4 needs 4 bits per pixel, not 8"},
        {"BitfieldsDepth", broken([](BitmapFields& s) { s.compression = BI_BITFIELDS; }),
         "bit-fields need 16 or 32 bits per pixel, not 8"},
        {"RleTopDown", broken([](BitmapFields& s) { s.compression = BI_RLE8, s.height = -2; }),
         "RLE bitmaps cannot be top-down"},
        {"Cmyk", broken([](BitmapFields& s) { s.compression = 11; }), "unsupported compression: CMYK"},
        {"UnknownCompression", broken([](BitmapFields& s) { s.compression = 7; }), "unsupported compression 7"},
        {"Os2Huffman", broken([](BitmapFields& s) { s.headerSize = 64, s.bitCount = 1, s.compression = 3; }),
         "unsupported compression: OS/2 Huffman 1D"},
        {"Os2Rle24", broken([](BitmapFields& s) { s.headerSize = 64, s.bitCount = 24, s.compression = 4; }),
         "unsupported compression: OS/2 RLE24"},
        {"HugePalette", broken([](BitmapFields& s) { s.colorsUsed = 70000; }), "palette of 70000 entries is larger than 1024"},
        {"PaletteCut", Bytes(valid.begin(), valid.begin() + 45), "truncated palette: need 48 bytes, have 45"},
        {"PixelsCut", Bytes(valid.begin(), valid.end() - 1), "truncated pixel data: need 8 bytes, have 7"},
        {"Huge", broken([](BitmapFields& s) { s.width = 3000000, s.height = 2000000; }),
         "3000000 x 2000000 pixels exceed the memory limit of 1073741824 bytes"},
    };
}

class DibBadInput : public testing::TestWithParam<BadCase> {};

// The whole text is compared, so rewording a message in the decoder means changing the table too.
TEST_P(DibBadInput, FailsWithAPreciseMessage)
{
    const BadCase& c = GetParam();
    auto result = decodeDib(c.bytes);
    ASSERT_TRUE(result.isError());
    EXPECT_EQ(result.error().message(), c.message);
}

INSTANTIATE_TEST_SUITE_P(Headers, DibBadInput, testing::ValuesIn(badCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DibBadInput, MasksCutShortNameWhatIsMissing)
{
    BitmapFields fields = twoByTwo();
    fields.compression = BI_BITFIELDS;
    fields.bitCount = 16;
    fields.palette.clear();
    fields.bits.clear();
    Bytes bytes = buildDib(fields);
    // The header and three masks take 40 + 3 * 4 = 52 bytes. Cutting at 48 leaves the blue mask
    // out; the palette and bits were emptied so that nothing else follows the masks.
    bytes.resize(48);
    auto result = decodeDib(bytes);
    ASSERT_TRUE(result.isError());
    EXPECT_EQ(result.error().message(), "truncated bit-field masks: need 52 bytes, have 48");
}

// The limit is checked before anything is allocated, and before the bits are looked for.
TEST(DibLimits, RefusesPicturesOverTheGivenLimit)
{
    DibOptions options;
    // Pixels are counted at 4 bytes each: 17 x 16 takes 1088 bytes and is refused, while 16 x 16
    // takes exactly 1024 and passes, so the limit itself is allowed.
    options.limits.maxPixelBytes = 1024;
    BitmapFields fields = twoByTwo();
    fields.width = 17;
    fields.height = 16;
    auto result = decodeDib(buildDib(fields), options);
    ASSERT_TRUE(result.isError());
    EXPECT_EQ(result.error().message(), "17 x 16 pixels exceed the memory limit of 1024 bytes");

    fields.width = 16;
    // At 16 pixels of 8 bits the rows need no padding, so 256 bytes are the complete picture,
    // which must now decode.
    fields.bits = Bytes(16 * 16, 1);
    EXPECT_FALSE(decodeDib(buildDib(fields), options).isError());
}

TEST(DibLimits, RleBombIsRefusedByTheLimit)
{
    DibOptions options;
    options.limits.maxPixelBytes = 1 << 20;
    BitmapFields fields = twoByTwo();
    fields.compression = BI_RLE8;
    // The picture would take 3.6 billion bytes. Uncompressed rows of that size would be missed
    // from the data, but RLE codes have no minimum length, so the size limit has to stop this one.
    fields.width = 30000;
    fields.height = 30000;
    fields.bits = {0, 1};  // end of bitmap at once: a tiny file for a huge picture
    auto result = decodeDib(buildDib(fields), options);
    ASSERT_TRUE(result.isError());
    EXPECT_EQ(result.error().message(), "30000 x 30000 pixels exceed the memory limit of 1048576 bytes");
}

// Palettes: shorter than the depth allows, longer, cut short by the bits, or logical indices.
TEST(DibPalette, IndicesPastAShortPaletteAreBlack)
{
    BitmapFields fields = twoByTwo();
    // The table has two entries, so 2 is the first index past it and 255 the last possible one.
    // Both must give opaque black.
    fields.bits = packRows({0, 1, 2, 255}, 2, 2, 8);
    auto result = decodeDib(buildDib(fields));
    ASSERT_FALSE(result.isError()) << result.error().message();
    EXPECT_EQ(pictureDifference(result.value(), imageOf({qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 0), qRgb(0, 0, 0)}, 2, 2)), "");
}

TEST(DibPalette, EntriesPastTheDepthAreSkippedNotUsed)
{
    BitmapFields fields = twoByTwo();
    fields.bitCount = 1;
    fields.colorsUsed = 300;
    // The 300 entries take 1200 bytes, and the pixels start after all of them although 1 bit can
    // address just two. A decoder that started after the second entry would read the filler bytes,
    // 9 or binary 00001001, as pixels and show red everywhere.
    fields.palette.assign(300, qRgb(9, 9, 9));
    fields.palette[0] = qRgb(255, 0, 0);
    fields.palette[1] = qRgb(0, 0, 255);
    fields.bits = packRows({0, 1, 1, 0}, 2, 2, 1);
    auto result = decodeDib(buildDib(fields));
    ASSERT_FALSE(result.isError()) << result.error().message();
    EXPECT_EQ(pictureDifference(result.value(), imageOf({qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 255), qRgb(255, 0, 0)}, 2, 2)), "");
}

TEST(DibPalette, BitsOffsetCutsTheTableShort)
{
    // An OS/2 1.x header always implies a full table; writers store fewer and point past them.
    BitmapFields fields = twoByTwo();
    fields.headerSize = 12;
    const Bytes dib = buildDib(fields);
    DibOptions options;
    // Two RGBTRIPLEs end at byte 18, whereas the full table implied by 8 bits would take 256 * 3 =
    // 768 bytes, far more than the 26 bytes of this DIB. The offset is what tells the decoder
    // where the table really ends.
    options.bitsOffset = 12 + 2 * 3;
    auto result = decodeDib(dib, options);
    ASSERT_FALSE(result.isError()) << result.error().message();
    EXPECT_EQ(pictureDifference(result.value(), imageOf({qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 255), qRgb(255, 0, 0)}, 2, 2)), "");
}

TEST(DibPalette, IndicesIntoTheLogicalPaletteGiveTheStaticColours)
{
    BitmapFields fields = twoByTwo();
    fields.palette.clear();
    Bytes dib = buildDib(fields);
    // With this option the colour table holds 16-bit little-endian indices in place of RGBQUADs:
    // these four bytes are entries 12 and 19. colorsUsed is still 2, so the pixels start at byte
    // 44.
    const Bytes indices = {12, 0, 19, 0};  // dark grey, white
    dib.insert(dib.begin() + 40, indices.begin(), indices.end());
    DibOptions options;
    options.paletteIndices = true;
    auto result = decodeDib(dib, options);
    ASSERT_FALSE(result.isError()) << result.error().message();
    EXPECT_EQ(pictureDifference(result.value(), imageOf({qRgb(128, 128, 128), qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(128, 128, 128)}, 2, 2)), "");
}

TEST(DibOffsets, ExplicitBitsOffsetSkipsAGap)
{
    BitmapFields fields = twoByTwo();
    Bytes dib = buildDib(fields);
    dib.insert(dib.begin() + 48, 5, 0xEE);
    DibOptions options;
    // Counted from the start of the DIB: 48 bytes of header and palette plus the gap of 5. Without
    // the offset the 0xEE bytes would be read as indices past the palette and come out black.
    options.bitsOffset = 53;
    auto result = decodeDib(dib, options);
    ASSERT_FALSE(result.isError()) << result.error().message();
    EXPECT_EQ(pictureDifference(result.value(), imageOf({qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 255), qRgb(255, 0, 0)}, 2, 2)), "");
}

TEST(DibOffsets, ImpossibleBitsOffsetFallsBackToPacked)
{
    const Bytes dib = buildDib(twoByTwo());
    // One offset lies inside the header, one just past the end, and one does not fit in 32 bits: 1
    // << 40 cut to 32 bits would become 0, so it also shows whether the full value is compared.
    for (std::size_t offset : {std::size_t{20}, dib.size() + 1, std::size_t{1} << 40}) {
        DibOptions options;
        options.bitsOffset = offset;
        auto result = decodeDib(dib, options);
        ASSERT_FALSE(result.isError()) << offset << ": " << result.error().message();
        EXPECT_EQ(result.value().pixel(0, 0), qRgb(255, 0, 0));
    }
}

// RLE: skipped pixels, early ends, padding and streams without their end.
class DibRle : public testing::Test {
protected:
    // Wraps codes in a picture of 6 x 3 pixels, whose rows are stored as 8. Six is not a multiple
    // of four, which lets the tests tell the visible width from the padded one.
    static BitmapFields rle(std::uint16_t bits, Bytes codes)
    {
        BitmapFields fields;
        fields.width = 6;
        fields.height = 3;
        fields.bitCount = bits;
        fields.compression = bits == 8 ? BI_RLE8 : BI_RLE4;
        fields.colorsUsed = 16;
        // Entry 0 is (0, 100, 200), not black, so pixels that the codes skip can be told from
        // pixels left black or transparent.
        for (std::uint32_t i = 0; i < 16; ++i)
            fields.palette.push_back(qRgb(i * 16, 100, 200));
        fields.bits = std::move(codes);
        return fields;
    }
    // The palette colour of index i; it must use the same formula as rle.
    static QRgb c(std::uint32_t i) { return qRgb(i * 16, 100, 200); }
};

TEST_F(DibRle, DeltasAndEarlyEndsLeavePaletteIndexZero)
{
    // Bottom row: 2 x index 5, delta (2, 1); middle row from x = 4: 2 x index 7; end of line;
    // top row: absolute 3 (1, 2, 3), then end of bitmap.
    const Bytes codes = {2, 5, 0, 2, 2, 1, 2, 7, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1};
    auto result = decodeDib(buildDib(rle(8, codes)));
    ASSERT_FALSE(result.isError()) << result.error().message();
    // What the delta, the early end of line and the early end of bitmap skip takes the colour of
    // entry 0.
    const QRgb z = c(0);
    EXPECT_EQ(pictureDifference(result.value(), imageOf({c(1), c(2), c(3), z, z, z,  //
                                                    z, z, z, z, c(7), c(7),    //
                                                    c(5), c(5), z, z, z, z},
                                                   6, 3)), "");
}

TEST_F(DibRle, Rle4AlternatesRunsAndPacksOddAbsoluteRuns)
{
    // Bottom row: a run of 3 alternating 1 and 2, then 3 absolute pixels (3, 4, 5) in two bytes,
    // then end of bitmap; the rows above stay index 0.
    const Bytes codes = {3, 0x12, 0, 3, 0x34, 0x50, 0, 1};
    // The run repeats the nibbles of 0x12 as 1, 2, 1. The three absolute pixels fill two bytes, an
    // even count, so no padding byte follows, and the low nibble of 0x50 is not drawn.
    auto result = decodeDib(buildDib(rle(4, codes)));
    ASSERT_FALSE(result.isError()) << result.error().message();
    const QRgb z = c(0);
    EXPECT_EQ(pictureDifference(result.value(), imageOf({z, z, z, z, z, z, z, z, z, z, z, z,  //
                                                    c(1), c(2), c(1), c(3), c(4), c(5)},
                                                   6, 3)), "");
}

TEST_F(DibRle, StreamWithoutEndGivesWhatWasDecodedAndSaysSo)
{
    // An encoded run, then an absolute run of 4 that the data cuts after 2 bytes.
    auto result = decodeDib(buildDib(rle(8, {6, 9, 0, 4, 1, 2})));
    ASSERT_FALSE(result.isError()) << result.error().message();
    // Row 2 is the bottom one, painted by the run before the cut; row 1 was never reached.
    EXPECT_EQ(result.value().pixel(0, 2), c(9));
    EXPECT_EQ(result.value().pixel(0, 1), c(0));
    // The absolute run would also reach x = 10, past the 8 stored pixels of a row, yet the missing
    // bytes are what counts: the result is a damaged picture, not an error.
    EXPECT_EQ(result.damage(), "RLE8 data ends inside an absolute run, leaving 2 of 3 rows blank or cut");

    // A row counts as present once an end of line closes it or its pixels reach the full width. In
    // {0, 0, 2, 9} the bottom row is closed although empty, the next is cut after 2 pixels and the
    // top one is blank, hence 2 of 3.
    const struct {
        Bytes codes;
        const char* damage;
    } cases[] = {
        {{6, 9, 0, 0, 6, 9}, "RLE8 data ends before its end-of-bitmap code, leaving 1 of 3 rows blank or cut"},
        {{6, 9, 0, 2, 1}, "RLE8 data ends inside a delta, leaving 2 of 3 rows blank or cut"},
        {{6, 9}, "RLE8 data ends before its end-of-bitmap code, leaving 2 of 3 rows blank or cut"},
        {{0, 0, 2, 9}, "RLE8 data ends before its end-of-bitmap code, leaving 2 of 3 rows blank or cut"},
        // Every row is there: only the end-of-bitmap code is missing, and nothing is lost.
        {{6, 9, 0, 0, 6, 9, 0, 0, 6, 9}, ""},
    };
    for (const auto& cut : cases) {
        auto decoded = decodeDib(buildDib(rle(8, cut.codes)));
        ASSERT_FALSE(decoded.isError()) << decoded.error().message();
        EXPECT_EQ(decoded.damage(), cut.damage);
    }
    // With no codes at all there is nothing to draw: GDI draws nothing of such a bitmap.
    auto empty = decodeDib(buildDib(rle(4, {})));
    // Unlike a stream that stops midway, an empty one is an error, since not even one code was
    // found.
    ASSERT_TRUE(empty.isError());
    EXPECT_EQ(empty.error().message(), "RLE4 data is missing: the bitmap ends where its pixels should start");
}

// A picture large enough to be painted in bands of rows on several threads (two or three, as the
// processors allow, in whole 64-row steps), its codes written beside the picture they make. The
// moves into the bands' first rows are an end of line (row 640 of three bands), a delta over a
// hundred rows (row 960 of two) and the end of the bitmap or of the data (row 1280 of three).
// The check keeps where the codes move into every 64th row for the bands; one code that moves
// past millions of rows (here the end of the bitmap of a picture one pixel wide and 251 million
// tall, a few bytes of file) keeps one entry, not one for every 64 rows.
TEST(DibRleStarts, OneCodeMovingPastManyRowsKeepsOneEntry)
{
    formats::DibHeader header;
    header.width = 1;
    // That is 251658240 rows, or 3932160 steps of 64. Only the header and codes are handed to
    // checkRle, so no memory for the picture is needed.
    header.height = 0x0F000000;
    header.bitCount = 4;
    header.compression = formats::DibCompression::Rle4;
    const std::vector<std::uint8_t> codes = {0x02, 0x11, 0x00, 0x02, 0x00, 0x80, 0x00, 0x01};  // a run, a delta up 128, the end
    std::string damage;
    formats::RleRowStarts rows;
    ASSERT_FALSE(formats::checkRle(header, codes, damage, rows));
    // The run stays in row 0, and the delta and the end of bitmap are the only codes that move, so
    // three entries are enough.
    EXPECT_LE(rows.entries.size(), 3u);
    // Positions are byte offsets into codes of the code that carries the drawing into or past the
    // row: the run takes bytes 0 and 1, the delta starts at 2 and the end at 6. at(n) asks for row
    // 64 * n.
    EXPECT_EQ(rows.at(1).pos, 2u);  // rows 64 and 128: the delta's
    EXPECT_EQ(rows.at(2).pos, 2u);
    EXPECT_EQ(rows.at(3).pos, 6u);  // row 192 and all above it: the end's
    EXPECT_EQ(rows.at(0x0F000000 / 64 - 1).pos, 6u);
}

TEST_F(DibRle, LargePicturesPaintedInBandsMatchTheirCodes)
{
    constexpr int width = 1200;
    constexpr int height = 1800;
    // Writes RLE8 codes and paints the same pixels into indices, keeping its own position the way
    // a decoder would. Pixels that no call paints keep index 0. Nothing here checks bounds, so
    // callers must keep x within width and y within height.
    struct Script {
        Bytes codes;
        std::vector<std::uint32_t> indices = std::vector<std::uint32_t>(std::size_t{width} * height, 0);
        // indices holds the top row first, so painting goes to row height - 1 - y: y = 0 is the
        // last 1200 entries.
        int x = 0, y = 0;  // rows from the bottom
        void run(int count, std::uint8_t index)
        {
            codes.insert(codes.end(), {static_cast<std::uint8_t>(count), index});
            std::fill_n(indices.begin() + (height - 1 - y) * width + x, count, index);
            x += count;
        }
        // Needs at least 3 values, because 0, 1 and 2 after a zero byte mean end of line, end of
        // bitmap and delta.
        void literal(std::initializer_list<std::uint8_t> values)
        {
            codes.insert(codes.end(), {0, static_cast<std::uint8_t>(values.size())});
            codes.insert(codes.end(), values);
            // Absolute runs are padded to an even number of bytes; without the extra zero, every
            // later code would be read one byte off.
            if (values.size() % 2)
                codes.push_back(0);
            std::copy(values.begin(), values.end(), indices.begin() + (height - 1 - y) * width + x);
            x += static_cast<int>(values.size());
        }
        void endOfLine() { codes.insert(codes.end(), {0, 0}), x = 0, ++y; }
        // Moves without painting, so both the rest of this row and the rows passed over stay at
        // index 0.
        void delta(std::uint8_t dx, std::uint8_t dy) { codes.insert(codes.end(), {0, 2, dx, dy}), x += dx, y += dy; }
    };
    // Paints every row from the script's current one up to, but not including, last. Nine runs of
    // 100 to 130 pixels and 3 literals make at most 1173, within the width of 1200, and each count
    // fits in a byte. Indices run from 1 to 250, so painted pixels differ from skipped ones.
    auto rows = [](Script& script, int last) {
        while (script.y < last) {
            for (int i = 0; i < 9; ++i)
                script.run(100 + (script.y + i) % 31, static_cast<std::uint8_t>(1 + (script.y * 7 + i) % 250));
            script.literal({3, 4, 5});
            script.endOfLine();
        }
    };
    // All four endings must give the same picture. The cut absolute run has two of its five pixels
    // in the data, but the expected picture leaves them at index 0: a run that is not complete is
    // not drawn.
    const struct {
        const char* ending;
        Bytes last;  // after the last row's pixels
    } endings[] = {{"end of bitmap", {0, 1}}, {"data ends", {}}, {"data ends inside a delta", {0, 2, 4}},
                   {"data ends inside an absolute run", {0, 5, 1, 2}}};
    for (const auto& end : endings) {
        Script script;
        rows(script, 900);
        script.run(7, 200);
        // Goes from row 900 to row 1000 and from x = 7 to x = 17, passing over row 960, where the
        // second of two bands would start.
        script.delta(10, 100);
        script.literal({9, 8, 7});
        script.endOfLine();
        rows(script, 1100);
        // This is row 1100; the 699 rows above it stay blank, so a band starting at row 1280 has
        // nothing but the background to paint.
        script.run(50, 3);
        script.codes.insert(script.codes.end(), end.last.begin(), end.last.end());

        BitmapFields fields;
        fields.width = width;
        fields.height = height;
        fields.bitCount = 8;
        fields.compression = BI_RLE8;
        for (std::uint32_t i = 0; i < 256; ++i)
            fields.palette.push_back(qRgb(i, 255 - i, 90));
        fields.bits = script.codes;
        auto decoded = decodeDib(buildDib(fields));
        ASSERT_FALSE(decoded.isError()) << end.ending << ": " << decoded.error().message();
        QImage expected(width, height, QImage::Format_ARGB32);
        // script.indices is already top row first, as QImage is, so no flip is needed here.
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col)
                expected.setPixel(col, row, fields.palette[script.indices[std::size_t{width} * row + col]]);
        EXPECT_EQ(pictureDifference(decoded.value(), expected), "") << end.ending;
    }
}

TEST_F(DibRle, AFuzzersFillLimitChangesNoCheckOnlyThePixelsFilled)
{
    // Errors and damage are those of the whole picture; only the first pixels are filled.
    const Bytes cases[] = {
        {6, 9, 0, 0, 6, 9, 0, 0, 6, 9, 0, 1},
        {6, 9, 0, 0, 6, 9},
        {6, 9, 0, 2, 0, 2, 9, 1},
        {0, 4, 1, 2},
    };
    // The cases cover a complete stream, one without its end, a run of 9 starting at x = 6 that
    // passes the 8 stored pixels, and an absolute run cut short. The third is the one that must
    // fail, with the same message under both options.
    for (const Bytes& codes : cases) {
        const Bytes dib = buildDib(rle(8, codes));
        DibOptions fuzzing;
        // Eight pixels cover the bottom row of 6, the first one the codes describe, so that row is
        // the one place where both pictures can be compared.
        fuzzing.limits.pixelsToFill = 8;
        auto whole = decodeDib(dib);
        auto limited = decodeDib(dib, fuzzing);
        ASSERT_EQ(limited.isError(), whole.isError());
        if (whole.isError()) {
            EXPECT_EQ(limited.error().message(), whole.error().message());
            continue;
        }
        EXPECT_EQ(limited.damage(), whole.damage());
        EXPECT_EQ(limited.value().size(), whole.value().size());
        EXPECT_EQ(limited.value().pixel(5, 2), whole.value().pixel(5, 2));  // the bottom row, filled
    }
}

TEST_F(DibRle, PixelsInTheRowPaddingAreDropped)
{
    // Rows of 6 pixels are stored in 8: writers that pad their runs to it are fine.
    auto result = decodeDib(buildDib(rle(8, {8, 3, 0, 0, 0, 2, 2, 0, 0, 3, 4, 5, 6, 0, 0, 1})));
    ASSERT_FALSE(result.isError()) << result.error().message();
    EXPECT_EQ(result.value().pixel(5, 2), c(3));
    // Index 0 here shows that the two surplus pixels did not spill into the row above.
    EXPECT_EQ(result.value().pixel(0, 1), c(0));
    EXPECT_EQ(result.value().pixel(4, 1), c(6));
    EXPECT_EQ(result.value().pixel(5, 1), c(0));
}

TEST_F(DibRle, CodesOutsideThePictureAreErrors)
{
    // Each case steps just outside: 9 pixels, or 4 + 5, where 8 are stored; a delta to x = 9; a
    // delta of 4 rows in a picture of 3. In the last case three ends of line use up the rows, and
    // the run after them is what fails.
    const struct {
        std::uint16_t bits;
        Bytes codes;
        const char* message;
    } cases[] = {
        // Rows of 6 pixels are stored in 8 (RLE8: 8 bytes; RLE4: 4 bytes).
        {8, {9, 1}, "RLE8 run past the end of the row"},
        {8, {4, 1, 0, 5, 1, 2, 3, 4, 5, 0}, "RLE8 run past the end of the row"},
        {4, {9, 0x11}, "RLE4 run past the end of the row"},
        {8, {0, 2, 9, 0}, "RLE8 delta past the end of the bitmap"},
        {8, {0, 2, 0, 4}, "RLE8 delta past the end of the bitmap"},
        {8, {0, 0, 0, 0, 0, 0, 1, 1}, "RLE8 data past the end of the bitmap"},
    };
    for (const auto& c : cases) {
        auto result = decodeDib(buildDib(rle(c.bits, c.codes)));
        ASSERT_TRUE(result.isError()) << c.message;
        EXPECT_EQ(result.error().message(), c.message);
    }
}

// Bit-fields: scaling by value, alpha masks, and BI_RGB ignoring header masks.
TEST(DibBitfields, WidthsOtherThanEightScaleToFullRange)
{
    BitmapFields fields;
    fields.width = 2;
    fields.bitCount = 32;
    fields.compression = BI_BITFIELDS;
    fields.masks = {0x3FF00000, 0x000FFC00, 0x000003FF, 0};  // 10 bits each
    // The first pixel has all 30 bits set. The second holds 512, 513 and 1 in its channels, which
    // scale to 128, 128 and 0.
    fields.bits = packRows({0x3FFFFFFF, 0x20000000 | 0x201 << 10 | 1}, 2, 1, 32);
    auto result = decodeDib(buildDib(fields));
    ASSERT_FALSE(result.isError()) << result.error().message();
    EXPECT_EQ(result.value().pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(result.value().pixel(1, 0), qRgb(scale(512, 1023), scale(0x201, 1023), scale(1, 1023)));
}

TEST(DibBitfields, AlphaMasksGiveTransparency)
{
    for (std::uint32_t header : {40u, 56u, 108u, 124u}) {
        BitmapFields fields;
        fields.headerSize = header;
        fields.width = 2;
        fields.bitCount = 16;
        // A 40-byte header needs compression 6 to be followed by a fourth mask; the larger headers
        // tested here have room for the alpha mask at byte 52 and use ordinary bit-fields.
        fields.compression = header == 40 ? BI_ALPHABITFIELDS : BI_BITFIELDS;
        fields.masks = {0x0F00, 0x00F0, 0x000F, 0xF000};
        fields.bits = packRows({0x0F00, 0x80F0}, 2, 1, 16);
        auto result = decodeDib(buildDib(fields));
        ASSERT_FALSE(result.isError()) << result.error().message();
        // Pixels are compared directly, as pictureDifference treats fully transparent pixels as
        // equal: red must survive under an alpha of 0. In the second pixel the alpha nibble 8
        // scales to (2040 + 7) / 15 = 136.
        EXPECT_EQ(result.value().pixel(0, 0), qRgba(255, 0, 0, 0)) << header;
        EXPECT_EQ(result.value().pixel(1, 0), qRgba(0, 255, 0, scale(8, 15))) << header;
    }
}

TEST(DibBitfields, PlainBitmapsIgnoreHeaderMasksAndTheFourthByte)
{
    BitmapFields fields;
    fields.headerSize = 124;
    fields.width = 1;
    fields.bitCount = 32;
    fields.masks = {0xFF, 0xFF00, 0xFF0000, 0xFF000000};  // BI_RGB: not looked at
    // Stored as the bytes 44 33 22 11, read as blue, green, red and padding. Had the masks been
    // applied, red would be 0x44 and the alpha 0x11.
    fields.bits = packRows({0x11223344}, 1, 1, 32);
    auto result = decodeDib(buildDib(fields));
    ASSERT_FALSE(result.isError()) << result.error().message();
    EXPECT_EQ(result.value().pixel(0, 0), qRgb(0x22, 0x33, 0x44));
}

// Embedded streams are Qt's to decode, under our limit.
Bytes pngOf(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Bytes(data.begin(), data.end());
}

TEST(DibEmbedded, PngBitsDecodeWithTheirOwnSize)
{
    QImage picture(5, 3, QImage::Format_ARGB32);
    picture.fill(qRgba(10, 20, 30, 128));
    BitmapFields fields;
    fields.headerSize = 124;
    fields.width = 5;
    fields.height = 3;
    // An embedded stream carries its own depth, so the header's bit count is 0.
    fields.bitCount = 0;
    fields.compression = BI_PNG;
    fields.bits = pngOf(picture);
    auto result = decodeDib(buildDib(fields));
    ASSERT_FALSE(result.isError()) << result.error().message();
    EXPECT_EQ(result.value().format(), QImage::Format_ARGB32);
    EXPECT_EQ(pictureDifference(result.value(), picture), "");

    DibOptions small;
    // The picture takes 5 * 3 * 4 = 60 bytes once decoded, more than the 40 allowed, whatever the
    // size of the PNG.
    small.limits.maxPixelBytes = 40;
    auto refused = decodeDib(buildDib(fields), small);
    ASSERT_TRUE(refused.isError());
    EXPECT_EQ(refused.error().message(), "5 x 3 pixels exceed the memory limit of 40 bytes");

    // libpng would allocate what a chunk claims before finding the data missing.
    Bytes claims = fields.bits;
    // Byte 8 is the top byte of the first chunk's big-endian length, right after the 8-byte
    // signature. The length of 13 becomes 0x7F00000D, the 2130706445 in the message.
    claims[8] = 0x7F;  // IHDR's length
    // Swapping lends the altered stream to fields for one call; the second swap puts the intact
    // one back for the cut below.
    std::swap(fields.bits, claims);
    auto bomb = decodeDib(buildDib(fields));
    std::swap(fields.bits, claims);
    ASSERT_TRUE(bomb.isError());
    EXPECT_EQ(bomb.error().message(), "embedded PNG chunk of 2130706445 bytes runs past the end of the data");

    // Twenty bytes end inside IHDR: signature, length, type and 4 of its 13 data bytes. Only the
    // start of the message is checked.
    fields.bits.resize(20);
    auto cut = decodeDib(buildDib(fields));
    ASSERT_TRUE(cut.isError());
    EXPECT_EQ(cut.error().message().rfind("embedded PNG", 0), 0u) << cut.error().message();
}

// A PNG of width x height pixels of one grey, 8 bits a channel (RGB, or RGBA with alpha), written
// row by row: a picture too large to hold twice in a test, in a few hundred kilobytes.
Bytes uniformPng(std::uint32_t width, std::uint32_t height, bool alpha)
{
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Appends one chunk: a big-endian length, the four letters of the type, the data and a
    // big-endian CRC.
    auto chunk = [&](const char* type, const Bytes& data) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(std::uint8_t(data.size() >> shift));
        // Taken after the length, because a PNG chunk's CRC covers its type and data but not its
        // length.
        const std::size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        const uLong crc = crc32(0, png.data() + start, uInt(png.size() - start));
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(std::uint8_t(crc >> shift));
    };
    Bytes header;
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(std::uint8_t(v >> shift));
    // Depth 8, colour type 6 (RGBA) or 2 (RGB), then the standard compression, the standard filter
    // method and no interlacing.
    header.insert(header.end(), {8, std::uint8_t(alpha ? 6 : 2), 0, 0, 0});
    chunk("IHDR", header);
    // Every row starts with its filter byte, so an RGB row of 6000 pixels is 18001 bytes. The same
    // buffer is fed for each row.
    Bytes row(1 + std::size_t(width) * (alpha ? 4 : 3), 0x80);
    row[0] = 0;  // no filter
    Bytes compressed(1 << 16);
    Bytes idat;
    z_stream z{};
    deflateInit(&z, 1);
    // Runs once more than there are rows: the extra round has no input and passes Z_FINISH, which
    // writes out what deflate still holds and ends the stream.
    for (std::uint32_t y = 0; y <= height; ++y) {
        z.next_in = row.data();
        z.avail_in = y < height ? uInt(row.size()) : 0;
        // A full output buffer may mean that more is waiting, so deflate is called again until it
        // leaves room to spare. next_out marks the end of what each call wrote.
        do {
            z.next_out = compressed.data();
            z.avail_out = uInt(compressed.size());
            deflate(&z, y < height ? Z_NO_FLUSH : Z_FINISH);
            idat.insert(idat.end(), compressed.data(), z.next_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    chunk("IDAT", idat);
    chunk("IEND", {});
    return png;
}

TEST(DibEmbedded, PngsDecodeUpToTheProgramsLimitNotQts)
{
    // 6000 x 6000 pixels take 144 MB, past the 128 MB that Qt allows unless told otherwise.
    BitmapFields fields;
    fields.headerSize = 40;
    fields.width = 6000;
    fields.height = 6000;
    fields.bitCount = 0;
    fields.compression = BI_PNG;
    fields.bits = uniformPng(6000, 6000, false);
    {
        // The inner block releases this 144 MB picture before the next decode. Its last pixel is
        // checked to show that the data was decoded to the end.
        auto result = decodeDib(buildDib(fields));
        ASSERT_FALSE(result.isError()) << result.error().message();
        EXPECT_EQ(result.value().size(), QSize(6000, 6000));
        EXPECT_EQ(result.value().pixel(5999, 5999), qRgb(0x80, 0x80, 0x80));
    }

    // Past the program's own limit, the reason is that limit, before Qt allocates anything.
    DibOptions small;
    // 104857600 bytes, less than the 144000000 that the picture needs.
    small.limits.maxPixelBytes = 100u << 20;
    auto refused = decodeDib(buildDib(fields), small);
    ASSERT_TRUE(refused.isError());
    EXPECT_EQ(refused.error().message(), "6000 x 6000 pixels exceed the memory limit of 104857600 bytes");
}

// Icon entries: the AND mask, or the alpha of 32-bit entries.
BitmapFields iconEntry(std::uint16_t bits, std::vector<std::uint32_t> values, std::vector<std::uint32_t> mask)
{
    BitmapFields fields;
    fields.width = 2;
    fields.height = 4;  // XOR rows and AND rows
    fields.bitCount = bits;
    // Two entries with colorsUsed at 0 are the complete table for 1 bit per pixel; a deeper
    // palette entry would need more colours here.
    if (bits <= 8)
        fields.palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    fields.bits = packRows(values, 2, 2, bits);
    const Bytes andMask = packRows(mask, 2, 2, 1);
    fields.bits.insert(fields.bits.end(), andMask.begin(), andMask.end());
    return fields;
}

ErrorOrImage decodeIcon(const Bytes& bytes)
{
    DibOptions options;
    // Tells the decoder that the height of 4 counts colour and mask rows together, so that the
    // picture is 2 x 2.
    options.iconEntry = true;
    return decodeDib(bytes, options);
}

TEST(DibIcon, AndMaskMakesPixelsTransparent)
{
    // Only the top left pixel is masked. Its stored colour is white, but the expected 0 is fully
    // transparent.
    auto result = decodeIcon(buildDib(iconEntry(1, {1, 0, 0, 1}, {1, 0, 0, 0})));
    ASSERT_FALSE(result.isError()) << result.error().message();
    EXPECT_EQ(pictureDifference(result.value(), imageOf({0, qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(255, 255, 255)}, 2, 2)), "");
}

TEST(DibIcon, ThirtyTwoBitEntriesUseTheirAlphaAndIgnoreTheMask)
{
    // The mask contradicts the alpha on purpose: applied, it would hide the opaque green pixel and
    // the translucent blue one.
    auto result = decodeIcon(buildDib(iconEntry(32, {0x80FF0000, 0xFF00FF00, 0x00000000, 0x400000FF}, {0, 1, 1, 1})));
    ASSERT_FALSE(result.isError()) << result.error().message();
    EXPECT_EQ(pictureDifference(result.value(), imageOf({qRgba(255, 0, 0, 0x80), qRgb(0, 255, 0), 0, qRgba(0, 0, 255, 0x40)}, 2, 2)), "");

    // Alpha makes the mask unnecessary: an entry that leaves it out still decodes.
    Bytes cut = buildDib(iconEntry(32, {0x80FF0000, 0xFF00FF00, 0x00000000, 0x400000FF}, {0, 0, 0, 0}));
    // The last 8 bytes are exactly the two mask rows.
    cut.resize(cut.size() - 8);
    EXPECT_FALSE(decodeIcon(cut).isError());
}

TEST(DibIcon, ThirtyTwoBitEntriesWithoutAlphaUseTheMask)
{
    // The fourth byte is 0 in all four pixels. Taken as alpha it would make the whole icon
    // invisible, so the mask decides instead and hides just the second pixel.
    auto result = decodeIcon(buildDib(iconEntry(32, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, {0, 1, 0, 0})));
    ASSERT_FALSE(result.isError()) << result.error().message();
    EXPECT_EQ(pictureDifference(result.value(), imageOf({qRgb(255, 0, 0), 0, qRgb(0, 0, 255), qRgb(255, 255, 255)}, 2, 2)), "");
}

TEST(DibIcon, MissingMaskIsAnError)
{
    Bytes bytes = buildDib(iconEntry(1, {1, 0, 0, 1}, {0, 0, 0, 0}));
    // Two colour rows and two mask rows of 4 bytes make the 16 that are needed. A 1-bit entry has
    // no alpha to stand in for the mask, so a single missing byte is an error.
    bytes.resize(bytes.size() - 1);
    auto result = decodeIcon(bytes);
    ASSERT_TRUE(result.isError());
    EXPECT_EQ(result.error().message(), "truncated icon mask: need 16 bytes, have 15");
}

} // namespace
