/*
 * Builds icon files in memory and checks what decodeIcoFile makes of them: which entry it shows,
 * what size and pixels result, and which message a damaged file gives. The helpers entry and png
 * produce the bytes of one image, and buildIco joins such images behind a directory. Tests of
 * broken input then cut or overwrite bytes at fixed offsets, so they depend on the layout of a
 * 6-byte header, 16 bytes per directory entry, then the image data.
 */
#include <string>

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include "formats/DibBuilder.h"
#include "platform/formats/Ico.h"

namespace {

using namespace dibtest;
using formats::decodeIcoFile;

// A size x size entry of one colour, with an AND mask that makes its top-left pixel transparent.
Bytes entry(int size, std::uint16_t bits, QRgb colour)
{
    BitmapFields fields;
    fields.width = size;
    // The height in an icon's DIB header counts the colour rows and the mask rows together, hence
    // twice the size.
    fields.height = 2 * size;
    fields.bitCount = bits;
    std::vector<std::uint32_t> values(static_cast<std::size_t>(size) * size);
    // With a palette the values stay 0, so each pixel refers to the single palette colour.
    if (bits <= 8) {
        fields.palette = {colour};
        fields.colorsUsed = 1;
    } else {
        // Clears the alpha byte, which qRgb sets to 255.
        for (auto& v : values)
            v = colour & 0xFFFFFF;
    }
    fields.bits = packRows(values, size, size, bits);
    std::vector<std::uint32_t> mask(values.size(), 0);
    mask[0] = 1;
    const Bytes andMask = packRows(mask, size, size, 1);
    // The mask goes straight after the colour rows, so cutting the end of an entry damages the
    // mask first.
    fields.bits.insert(fields.bits.end(), andMask.begin(), andMask.end());
    return buildDib(fields);
}

Bytes png(int size, QRgb colour)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Bytes(data.begin(), data.end());
}

const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);

TEST(Ico, ChoosesTheLargestEntryThenTheMostColours)
{
    // Size decides before depth, so the 32-bit 16 x 16 entry loses. The two 24-bit entries tie,
    // and blue wins because it comes first.
    const Bytes file = buildIco({{entry(16, 32, red), 16, 16},
                                 {entry(32, 4, green), 32, 32},
                                 {entry(32, 24, blue), 32, 32},
                                 {entry(32, 24, red), 32, 32}});
    auto result = decodeIcoFile(file);
    ASSERT_FALSE(result.isError()) << result.error().message();
    EXPECT_EQ(result.value().size(), QSize(32, 32));
    // Pixel (0, 0) is masked out, so the colour is read one pixel to the right.
    EXPECT_EQ(result.value().pixel(1, 0), blue);
    EXPECT_EQ(qAlpha(result.value().pixel(0, 0)), 0);
}

TEST(Ico, ABrokenEntryPassedOverIsNamed)
{
    // Two entries of one size: the 24-bit one would be shown, but its header is cut to 20 bytes.
    const Bytes good = entry(32, 4, green);
    const Bytes file = buildIco({{Bytes(good.begin(), good.end()), 32, 32}, {entry(32, 24, blue), 32, 32}});
    // Keeps the header, both directory entries, the whole first image and 20 bytes of the second.
    const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(6 + 2 * 16 + good.size() + 20));
    auto whole = decodeIcoFile(file);
    auto result = decodeIcoFile(cut);
    ASSERT_FALSE(whole.isError() || result.isError());
    EXPECT_EQ(whole.value().pixel(1, 0), blue);
    EXPECT_EQ(whole.damage(), "");
    EXPECT_EQ(result.value().pixel(1, 0), green);
    EXPECT_EQ(result.damage(), "ICO entry 2 cannot be read (truncated header: need 40 bytes, have 20); entry 1 is shown instead");
}

TEST(Ico, ZeroInTheDirectoryMeans256AndPngEntriesDecode)
{
    // Were 0 taken literally, the 48 x 48 entry would be the larger one and red would be shown.
    const Bytes file = buildIco({{entry(48, 32, red), 48, 48}, {png(256, green), 0, 0}}, 2);
    auto result = decodeIcoFile(file);
    ASSERT_FALSE(result.isError()) << result.error().message();
    EXPECT_EQ(result.value().size(), QSize(256, 256));
    EXPECT_EQ(result.value().format(), QImage::Format_ARGB32);
    EXPECT_EQ(result.value().pixel(10, 10), green);
}

TEST(Ico, TheEntrysOwnHeaderGivesItsSize)
{
    // The directory says 16 x 16 and understates the byte count; the header says 20 x 20.
    Bytes file = buildIco({{entry(20, 8, blue), 16, 16}});
    // Overwrites the byte count of the first directory entry.
    poke32(file, 6 + 8, 10);
    auto result = decodeIcoFile(file);
    ASSERT_FALSE(result.isError()) << result.error().message();
    EXPECT_EQ(result.value().size(), QSize(20, 20));
}

TEST(Ico, DirectoryErrors)
{
    // Rows are padded to 4 bytes, so this image has 8 bytes of colour and 8 of mask: the 16 bytes
    // named in the last case.
    const Bytes good = buildIco({{entry(2, 8, red), 2, 2}});
    auto changed = [&](std::size_t at, std::uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    const struct {
        Bytes bytes;
        std::string message;
    } cases[] = {
        {Bytes(good.begin(), good.begin() + 5), "truncated ICO header: need 6 bytes, have 5"},
        {changed(0, 1), "ICO has invalid reserved field 1"},
        {changed(2, 3), "ICO has invalid type 3"},
        {changed(4, 0), "ICO has no entries"},
        {changed(4, 9), "truncated ICO directory: need 150 bytes, have " + std::to_string(good.size())},
        {changed(6 + 12, 200),
         "ICO entry 1 starts at 200, past the end of the file (" + std::to_string(good.size()) + " bytes)"},
        {changed(6 + 12, 8), "ICO entry 1 starts at 8, inside the directory"},
        {Bytes(good.begin(), good.end() - 1), "ICO entry 1: truncated icon mask: need 16 bytes, have 15"},
    };
    for (const auto& c : cases) {
        auto result = decodeIcoFile(c.bytes);
        ASSERT_TRUE(result.isError()) << c.message;
        EXPECT_EQ(result.error().message(), c.message);
    }
}

TEST(Ico, TheLimitPassedIsTheOneApplied)
{
    // Decoded at 4 bytes a pixel, 16 x 16 takes 1024 bytes, just over the limit, though the 8-bit
    // pixel data is only 256.
    formats::Limits limits;
    limits.maxPixelBytes = 1000;
    for (const Bytes& data : {entry(16, 8, red), png(16, red)}) {
        auto result = decodeIcoFile(buildIco({{data, 16, 16}}), limits);
        ASSERT_TRUE(result.isError());
        EXPECT_EQ(result.error().message(), "ICO entry 1: 16 x 16 pixels exceed the memory limit of 1000 bytes");
    }
}

} // namespace
