// Every cut of a few pictures of each format, at every byte: a cut file is refused, or drawn with
// a note of what it lacks, or drawn exactly as the whole file. Never a different picture in
// silence.
#include <cstdio>
#include <string>
#include <vector>

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include "formats/DibBuilder.h"
#include "formats/WmfBuilder.h"
#include "platform/formats/PictureFormats.h"

namespace {

using dibtest::BitmapFields;
using dibtest::Bytes;

// The name only serves the lookup of the format and the report; no file is written. The bytes are
// the whole picture, of which the test decodes ever longer beginnings.
struct Sample {
    std::string name;  // its extension chooses the decoder
    Bytes bytes;
};

// Palette indexes below colours, row by row, in a pattern that mixes steps and repeats. With four
// colours it starts 0 1 2 0 1 2 0 2 3: pixel 8 is 8 / 3 + 8 % 7 = 3.
std::vector<std::uint32_t> stripes(int width, int height, int colours)
{
    std::vector<std::uint32_t> values(std::size_t(width) * height);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = std::uint32_t((i / 3 + i % 7) % colours);
    return values;
}

BitmapFields indexed(int width, int height, std::uint16_t bits, std::uint32_t compression = 0)
{
    BitmapFields fields;
    fields.width = width;
    fields.height = height;
    fields.bitCount = bits;
    fields.compression = compression;
    // Four entries whatever the depth, so even an 8-bit picture has a short colour table; stripes
    // is asked for four colours to stay within it.
    fields.colorsUsed = 4;
    fields.palette = {qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(0, 0, 255), qRgb(250, 250, 0)};
    const auto values = stripes(width, height, 4);
    // Any compression other than 0 takes the run-length encoder, whose last argument tells 4-bit
    // from 8-bit. The callers pair 1 with 8 bits and 2 with 4.
    fields.bits = compression ? dibtest::encodeRle(values, width, height, bits == 4) : dibtest::packRows(values, width, height, bits);
    return fields;
}

BitmapFields trueColour(int width, int height)
{
    BitmapFields fields;
    fields.width = width;
    fields.height = height;
    fields.bitCount = 24;
    std::vector<std::uint32_t> values(std::size_t(width) * height);
    // The odd factor gives each pixel of these small pictures its own colour, so a lost or shifted
    // one shows. Pixel 2 is 0x02060A.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = std::uint32_t(i * 0x10305 & 0xFFFFFF);
    fields.bits = dibtest::packRows(values, width, height, 24);
    return fields;
}

// An icon entry: the XOR bitmap and its AND mask, which makes the left column transparent.
Bytes iconEntry(BitmapFields fields)
{
    // Taken before the height is doubled: the mask has the size of the picture, not of the header.
    const int width = fields.width, height = fields.height;
    // An icon's header counts the colour rows and the mask rows together, so a picture 16 high
    // says 32.
    fields.height *= 2;
    std::vector<std::uint32_t> mask(std::size_t(width) * height, 0);
    for (int y = 0; y < height; ++y)
        mask[std::size_t(y) * width] = 1;
    const Bytes andMask = dibtest::packRows(mask, width, height, 1);
    // The mask must follow the colour rows directly, where an icon's decoder looks for it.
    fields.bits.insert(fields.bits.end(), andMask.begin(), andMask.end());
    return dibtest::buildDib(fields);
}

Bytes alphaEntry(int size)
{
    BitmapFields fields;
    fields.width = size;
    fields.height = size;
    fields.bitCount = 32;
    std::vector<std::uint32_t> values(std::size_t(size) * size);
    // The colour stays the same and only the alpha varies, so a wrong alpha is the one thing that
    // can show. Pixel 7 has 7 * 37 % 256 = 3.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = std::uint32_t((i * 37 % 256) << 24 | 0x3080C0);
    fields.bits = dibtest::packRows(values, size, size, 32);
    return iconEntry(fields);
}

// An icon entry may hold a whole PNG file instead of a bitmap, so some cuts fall inside PNG data.
// At size 16 the colours reach 240 and the alpha falls to 135, all within a byte.
Bytes png(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, qRgba(x * 16, y * 16, 128, 255 - x * 8));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Bytes(data.begin(), data.end());
}

Bytes metafile(bool placeable)
{
    // The size comes from the placeable header or else from the window records. No object is
    // deleted, so the pen is object 0 and the brushes are 1 and 2.
    wmfbuilder::WmfBuilder b;
    if (placeable)
        b.placeable(0, 0, 32, 32, 96);
    else
        b.setWindowOrg(0, 0).setWindowExt(32, 32);
    b.createPen(0, 1, wmfbuilder::rgb(0, 0, 0)).selectObject(0);
    b.createBrush(0, wmfbuilder::rgb(200, 40, 40)).selectObject(1);
    b.rectangle(2, 2, 20, 14).ellipse(10, 8, 30, 30);
    b.createBrush(0, wmfbuilder::rgb(40, 40, 200)).selectObject(2);
    b.rectangle(18, 1, 31, 6);
    b.stretchDib(1, 18, 12, 12, 0, 0, 6, 5, dibtest::buildDib(indexed(6, 5, 8)));
    b.stretchDib(16, 20, 8, 8, 0, 0, 7, 5, dibtest::buildDib(indexed(7, 5, 8, 1)));
    // Drawn after both bitmaps, and in blue partly over the red ellipse, so losing this last
    // figure changes the picture.
    b.rectangle(26, 26, 31, 31);
    return b.build();
}

// Plain, run-length, masked, alpha and PNG pictures, and metafiles sized in two ways. The two
// pictures in two.ico have the same size but different colours, so drawing the wrong one is told.
std::vector<Sample> samples()
{
    return {
        {"indexed.bmp", dibtest::buildBmp(indexed(7, 5, 8))},
        {"rle8.bmp", dibtest::buildBmp(indexed(9, 6, 8, 1))},
        {"rle4.bmp", dibtest::buildBmp(indexed(9, 6, 4, 2))},
        {"colours.bmp", dibtest::buildBmp(trueColour(5, 3))},
        {"masked.ico", dibtest::buildIco({{iconEntry(indexed(16, 16, 4)), 16, 16, 4}})},
        {"alpha.ico", dibtest::buildIco({{alphaEntry(8), 8, 8, 32}})},
        {"two.ico", dibtest::buildIco({{iconEntry(indexed(8, 8, 4)), 8, 8, 4}, {iconEntry(trueColour(8, 8)), 8, 8, 24}})},
        {"png.ico", dibtest::buildIco({{png(16), 16, 16, 32}})},
        {"placeable.wmf", metafile(true)},
        {"windowed.wmf", metafile(false)},
    };
}

// A cut raises exactly one of these, so for one sample they add up to its length in bytes.
struct Counts {
    int refused = 0, damaged = 0, same = 0, silentAndDifferent = 0;
};

TEST(Truncation, NoCutIsDrawnAsADifferentPictureInSilence)
{
    Counts all;
    for (const Sample& sample : samples()) {
        SCOPED_TRACE(sample.name);
        const formats::PictureFormat* format = formats::pictureFormatOf(sample.name);
        ASSERT_NE(format, nullptr);
        // A view of the first size bytes, not a copy; sample must outlive the call.
        auto decode = [&](std::size_t size) { return format->decode(std::span(sample.bytes).first(size), formats::defaultLimits(), {}); };
        auto whole = decode(sample.bytes.size());
        ASSERT_FALSE(whole.isError()) << whole.error().message();
        // The whole file is the measure for the cuts, so it must decode without an error and
        // without a note of damage.
        ASSERT_EQ(whole.damage(), "");
        Counts counts;
        // Starts with the empty file and stops one byte short of the whole one.
        for (std::size_t size = 0; size < sample.bytes.size(); ++size) {
            auto cut = decode(size);
            if (cut.isError())
                ++counts.refused;
            else if (!cut.damage().empty())
                ++counts.damaged;
            else if (dibtest::pictureDifference(cut.value(), whole.value()).empty())
                ++counts.same;
            else {
                // ADD_FAILURE does not end the test, so the remaining cuts are still tried and
                // counted.
                ++counts.silentAndDifferent;
                ADD_FAILURE() << "cut at " << size << " of " << sample.bytes.size()
                              << " bytes is drawn without a word: " << dibtest::pictureDifference(cut.value(), whole.value());
            }
        }
        std::printf("%-14s %5zu cuts: %5d refused, %5d drawn and named damaged, %5d the same picture, %d silent and different\n",
                    sample.name.c_str(), sample.bytes.size(), counts.refused, counts.damaged, counts.same,
                    counts.silentAndDifferent);
        all.refused += counts.refused;
        all.damaged += counts.damaged;
        all.same += counts.same;
        all.silentAndDifferent += counts.silentAndDifferent;
    }
    std::printf("all: %d refused, %d drawn and named damaged, %d the same picture, %d silent and different\n", all.refused,
                all.damaged, all.same, all.silentAndDifferent);
    EXPECT_EQ(all.silentAndDifferent, 0);
}

} // namespace
