#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/DibBuilder.h"
#include "platform/formats/Bmp.h"

namespace {

using namespace dibtest;
using formats::decodeBmpFile;

TEST(Bmp, DecodesTheDibAfterTheFileHeader)
{
    auto result = decodeBmpFile(buildBmp(twoByTwo()));
    ASSERT_FALSE(result.isError()) << result.error().message();
    EXPECT_EQ(result.value().size(), QSize(2, 2));
    EXPECT_EQ(result.value().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(result.value().pixel(1, 0), qRgb(0, 0, 255));
}

TEST(Bmp, FileHeaderErrors)
{
    Bytes file = buildBmp(twoByTwo());
    // The lambdas change a copy, so each case starts from the intact file. The last case keeps
    // exactly the 14 bytes of the file header, so the failure comes from the DIB's size field: 4
    // bytes needed, none left.
    const struct {
        Bytes bytes;
        std::string message;
    } cases[] = {
        {Bytes(file.begin(), file.begin() + 10), "truncated file header: need 14 bytes, have 10"},
        {[&] { Bytes b = file; b[1] = 'X'; return b; }(), "BMP has invalid magic"},
        {[&] { Bytes b = file; b[1] = 'A'; return b; }(), "BMP is an OS/2 bitmap array, which is not supported"},
        {Bytes(file.begin(), file.begin() + 14), "truncated header: need 4 bytes, have 0"},
    };
    for (const auto& c : cases) {
        auto result = decodeBmpFile(c.bytes);
        ASSERT_TRUE(result.isError()) << c.message;
        EXPECT_EQ(result.error().message(), c.message);
    }
}

TEST(Bmp, BitsOffsetSkipsUnusedBytesAfterThePalette)
{
    const Bytes dib = buildDib(twoByTwo());
    Bytes withGap = dib;
    // Byte 48 is where this DIB's pixel bits begin. Six filler bytes go in there and the offset
    // grows by 6 to 68, so a decoder that ignored the offset would read the filler as pixels.
    withGap.insert(withGap.begin() + 48, 6, 0xEE);
    auto result = decodeBmpFile(buildBmp(withGap, 48, 14 + 48 + 6));
    ASSERT_FALSE(result.isError()) << result.error().message();
    EXPECT_EQ(result.value().pixel(0, 1), qRgb(0, 0, 255));
}

TEST(Bmp, BogusBitsOffsetFallsBackToAPackedDib)
{
    // Inside the headers the offset is a writer's slip; past the end the file lost its pixels or
    // its offset, and the picture says that it may not be what the file held.
    const Bytes dib = buildDib(twoByTwo());
    for (std::uint32_t offset : {1u, 20u, 0xFFFFFFF0u}) {
        const Bytes file = buildBmp(dib, 48, offset);
        auto result = decodeBmpFile(file);
        ASSERT_FALSE(result.isError()) << offset << ": " << result.error().message();
        EXPECT_EQ(result.value().pixel(0, 0), qRgb(255, 0, 0)) << offset;
        EXPECT_EQ(result.damage(), offset < file.size() ? ""
                                                        : "pixel data offset 4294967280 is past the end of the file ("
                                                              + std::to_string(file.size())
                                                              + " bytes); the bytes after the colour table are shown");
    }
}

TEST(Bmp, SizeFieldsThatWritersGetWrongAreIgnored)
{
    Bytes file = buildBmp(twoByTwo());
    poke32(file, 2, 26);  // OS/2 writers put the headers' size here
    poke32(file, 6, 0x00050003);  // or a hotspot in the reserved words
    poke32(file, 14 + 20, 0x7FFFFFF0);  // biSizeImage means nothing for uncompressed bits
    EXPECT_FALSE(decodeBmpFile(file).isError());
}

TEST(Bmp, TheLimitPassedIsTheOneApplied)
{
    formats::Limits limits;
    // At four bytes a pixel, 2 x 2 pixels come to 16 bytes, one more than allowed.
    limits.maxPixelBytes = 15;
    auto result = decodeBmpFile(buildBmp(twoByTwo()), limits);
    ASSERT_TRUE(result.isError());
    EXPECT_EQ(result.error().message(), "2 x 2 pixels exceed the memory limit of 15 bytes");
}

} // namespace

// A bitmap file keeps its depth in memory where Qt draws it so, with the same colours as the
// 32-bit picture that the DIB decoder gives otherwise; indices past a short colour table are black.
TEST(Bmp, KeepsTheBitmapsDepth)
{
    const struct {
        std::uint16_t bitCount;
        std::uint32_t compression;
        std::array<std::uint32_t, 4> masks;
        QImage::Format format;
    } cases[] = {
        {1, BI_RGB, {}, QImage::Format_Mono},
        {2, BI_RGB, {}, QImage::Format_Indexed8},
        {4, BI_RGB, {}, QImage::Format_Indexed8},
        {8, BI_RGB, {}, QImage::Format_Indexed8},
        {4, BI_RLE4, {}, QImage::Format_Indexed8},
        {8, BI_RLE8, {}, QImage::Format_Indexed8},
        {16, BI_RGB, {}, QImage::Format_RGB32},
        {24, BI_RGB, {}, QImage::Format_RGB32},
        {32, BI_RGB, {}, QImage::Format_RGB32},
        {32, BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF, 0}, QImage::Format_RGB32},
        {16, BI_BITFIELDS, {0xF800, 0x7E0, 0x1F, 0}, QImage::Format_RGB32},
        {32, BI_ALPHABITFIELDS, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, QImage::Format_ARGB32},
    };
    for (const auto& c : cases) {
        BitmapFields fields;
        fields.width = 37;  // rows that end inside a byte, after stretches a decoder may take at once
        fields.height = 5;
        fields.bitCount = c.bitCount;
        fields.compression = c.compression;
        fields.masks = c.masks;
        std::vector<std::uint32_t> values;
        std::uint32_t state = 7;
        for (int i = 0; i < fields.width * fields.height; ++i)
            values.push_back(state = state * 1103515245u + 12345u);
        if (c.bitCount <= 8) {
            const int entries = (1 << c.bitCount) - 1;  // one short: the last index is black
            for (int i = 0; i < entries; ++i)
                fields.palette.push_back(qRgb(i * 37 % 256, i * 91 % 256, 255 - i));
            fields.colorsUsed = static_cast<std::uint32_t>(entries);
            for (std::uint32_t& v : values)
                v &= (1u << c.bitCount) - 1;
        }
        const bool rle = c.compression == BI_RLE4 || c.compression == BI_RLE8;
        fields.bits = rle ? encodeRle(values, fields.width, fields.height, c.compression == BI_RLE4)
                          : packRows(values, fields.width, fields.height, c.bitCount);
        const Bytes dib = buildDib(fields);
        auto kept = decodeBmpFile(buildBmp(dib, dib.size() - fields.bits.size()));
        auto expanded = formats::decodeDib(dib);
        ASSERT_FALSE(kept.isError() || expanded.isError()) << c.bitCount;
        EXPECT_EQ(kept.value().format(), c.format) << c.bitCount << " bits, compression " << c.compression;
        EXPECT_EQ(pictureDifference(kept.value(), expanded.value()), "") << c.bitCount << " bits";
    }
}

// A true-colour picture large enough to be converted in bands on several threads, its rows of an
// odd width: each starts at another alignment in memory and ends inside a group of four pixels.
TEST(Bmp, LargeTrueColourPictureKeepsEveryPixel)
{
    BitmapFields fields;
    fields.width = 3001;
    fields.height = 2800;
    std::vector<std::uint32_t> values(static_cast<std::size_t>(fields.width) * fields.height);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
    fields.bits = packRows(values, fields.width, fields.height, 24);
    auto decoded = decodeBmpFile(buildBmp(fields));
    ASSERT_FALSE(decoded.isError()) << decoded.error().message();
    const QImage& image = decoded.value();
    for (int y = 0; y < fields.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < fields.width; ++x)
            ASSERT_EQ(line[x], 0xFF000000u | values[static_cast<std::size_t>(y) * fields.width + x]) << x << ", " << y;
    }
}
