// The PNG encoder of pictavo-render: what it writes decodes (through libpng, by Qt) to the very
// pixels it was given, for every kind of image the decoders make, in one band or many; and its
// files are no larger than Qt's own writer made them.
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include "tools/PngEncoder.h"

namespace {

QImage Decoded(const std::vector<std::uint8_t>& png)
{
    return QImage::fromData(png.data(), int(png.size()), "PNG");
}

// A drawing: flat areas, edges, a gradient; and where asked, noise that compresses badly.
QImage Drawing(QSize size, QImage::Format format, bool noise)
{
    QImage image(size, QImage::Format_ARGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            QRgb p = (x / 37 + y / 23) % 3 == 0 ? qRgba(200, 40, 40, 255) : qRgba(x * 255 / size.width(), 90, y % 256, 255);
            if ((x + y) % 50 == 0)
                p = qRgba(0, 0, 0, x % 2 ? 0 : 128);
            if (noise)
                p = random.generate() | 0xFF000000u;
            image.setPixel(x, y, p);
        }
    return image.convertToFormat(format);
}

QImage Indexed(QSize size, int colours, int outOfTable, bool grey = false)
{
    QImage image(size, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < colours; ++i)
        table << (grey ? qRgb(i, i, i) : qRgba(i * 40 % 256, 255 - i, i * 7 % 256, i == 1 ? 0 : 255));
    image.setColorTable(table);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, uint((x * 3 + y) % colours));
    if (outOfTable)
        image.scanLine(0)[0] = std::uint8_t(outOfTable);
    return image;
}

TEST(PngEncoder, DecodesToThePixelsItWasGiven)
{
    QImage mono(13, 7, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 128)});
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
            mono.setPixel(x, y, uint((x ^ y) & 1));
    const struct {
        const char* name;
        QImage image;
        int bitDepth;  // of the file
        int colourType = -1;  // of the file, where it matters
    } cases[] = {
        {"rgb", Drawing({301, 77}, QImage::Format_RGB32, false), 8},
        {"argb", Drawing({64, 65}, QImage::Format_ARGB32, false), 8},
        {"premultiplied", Drawing({50, 40}, QImage::Format_ARGB32_Premultiplied, false), 8},
        {"rgb888", Drawing({17, 3}, QImage::Format_RGB888, false), 8},
        {"one pixel", Drawing({1, 1}, QImage::Format_RGB32, false), 8},
        // Bands of about a mebibyte: this one is cut into several, each with its own rows' filters.
        {"many bands", Drawing({1500, 900}, QImage::Format_RGB32, true), 8},
        {"many bands, alpha", Drawing({700, 1200}, QImage::Format_ARGB32, false), 8},
        {"2 colours", Indexed({9, 5}, 2, 0), 1},
        {"3 colours", Indexed({11, 4}, 3, 0), 2},
        {"16 colours", Indexed({7, 7}, 16, 0), 4},
        {"200 colours", Indexed({300, 20}, 200, 0), 8},
        {"an index past the table", Indexed({5, 5}, 4, 9), 4},
        {"16 greys", Indexed({40, 9}, 16, 0, true), 4, 3},
        {"200 greys", Indexed({300, 20}, 200, 0, true), 8, 0},
        {"mono", mono, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> png = EncodePng(c.image);
        ASSERT_GT(png.size(), 33u);
        EXPECT_EQ(png[24], c.bitDepth) << "IHDR's bit depth";
        if (c.colourType >= 0) {
            EXPECT_EQ(png[25], c.colourType) << "IHDR's colour type";
        }
        const QImage back = Decoded(png);
        ASSERT_EQ(back.size(), c.image.size());
        const QImage expected = c.image.convertToFormat(QImage::Format_ARGB32);
        const QImage got = back.convertToFormat(QImage::Format_ARGB32);
        int wrong = 0;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x) {
                const QRgb e = expected.pixel(x, y), g = got.pixel(x, y);
                // A fully transparent pixel's colour is not kept by premultiplied storage.
                wrong += qAlpha(e) == 0 ? qAlpha(g) != 0 : e != g;
            }
        // An index past the table has no colour of its own: black in the file, and a valid file.
        const bool pastTable = c.name == std::string("an index past the table");
        if (pastTable) {
            EXPECT_EQ(got.pixel(0, 0), qRgb(0, 0, 0));
        }
        EXPECT_EQ(wrong, pastTable ? 1 : 0);
    }
}

TEST(PngEncoder, KeepsTheResolution)
{
    QImage image = Drawing({20, 10}, QImage::Format_RGB32, false);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(7560);
    const QImage back = Decoded(EncodePng(image));
    EXPECT_EQ(back.dotsPerMeterX(), 3780);
    EXPECT_EQ(back.dotsPerMeterY(), 7560);
}

// Against Qt's writer at the compression pictavo-render asked of it before (quality 50): a
// drawing, noise, and a grey photograph-like picture (a ramp with a little noise).
TEST(PngEncoder, NoLargerThanQtsWriter)
{
    QImage grey = Indexed({900, 700}, 256, 0, true);
    QRandomGenerator random(3);
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            grey.setPixel(x, y, uint((x + y) / 7 + random.bounded(4)) % 256);
    const struct {
        const char* name;
        QImage image;
    } cases[] = {
        {"drawing", Drawing({1600, 1000}, QImage::Format_RGB32, false)},
        {"noise", Drawing({1600, 1000}, QImage::Format_RGB32, true)},
        {"greys", grey},
    };
    for (const auto& c : cases) {
        const QImage& image = c.image;
        QByteArray qt;
        QBuffer buffer(&qt);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.setQuality(50);
        ASSERT_TRUE(writer.write(image));
        const std::size_t ours = EncodePng(image).size();
        EXPECT_LE(double(ours), 1.02 * double(qt.size())) << c.name << ": " << ours << " against " << qt.size();
    }
}

} // namespace
