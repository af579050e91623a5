/*
 * Checks how colours are turned into the pixel values of a colormap. Each palette is built from
 * two parallel lists, colour i going with pixel i, and is then asked for one colour through Pixel
 * or for a row through Convert. Expected values come from the pixel list, a second palette or
 * Pixel itself.
 */
#include "platform/vcl/DisplayPalette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using vcl::DisplayPalette;
using vcl::DisplayPaletteColours;

// Pixel values the way a colormap hands them out: not in the order asked for.
DisplayPalette Shuffled(std::vector<QRgb> colours)
{
    std::vector<std::uint8_t> pixels;
    // Colour 0 gets pixel 255 and colour 124 gets 131. 255 - i never equals i, so returning an
    // index in place of its pixel value is caught.
    for (std::size_t i = 0; i < colours.size(); ++i)
        pixels.push_back(static_cast<std::uint8_t>(255 - i));
    return DisplayPalette(std::move(colours), std::move(pixels));
}

TEST(DisplayPalette, AsksForTheVgaColoursFirstAndNoColourTwice)
{
    const std::vector<QRgb> colours = DisplayPaletteColours();
    EXPECT_EQ(colours.size(), 125u);
    // A set drops duplicates, so equal sizes mean no colour occurs twice.
    EXPECT_EQ(std::set<QRgb>(colours.begin(), colours.end()).size(), colours.size());
    const QRgb vga[] = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
                        0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
    EXPECT_TRUE(std::equal(std::begin(vga), std::end(vga), colours.begin()));
}

TEST(DisplayPalette, EveryColourOfThePaletteIsDrawnExactly)
{
    const std::vector<QRgb> colours = DisplayPaletteColours();
    DisplayPalette palette = Shuffled(colours);
    for (std::size_t i = 0; i < colours.size(); ++i)
        EXPECT_EQ(palette.Pixel(colours[i]), 255 - i) << std::hex << colours[i];
}

TEST(DisplayPalette, OtherColoursTakeTheNearest)
{
    DisplayPalette palette = Shuffled(DisplayPaletteColours());
    // Earlier lookups in the palette under test cannot shape the expected values.
    DisplayPalette reference = Shuffled(DisplayPaletteColours());
    // 0xDF is 31 from 0xC0 and 32 from 0xFF, so that grey falls just on the darker side.
    const struct {
        QRgb colour;
        QRgb nearest;
    } cases[] = {
        {qRgb(0x83, 0x02, 0x01), qRgb(0x80, 0x00, 0x00)},
        {qRgb(0xDF, 0xDF, 0xDF), qRgb(0xC0, 0xC0, 0xC0)},
        {qRgb(0xFA, 0xFB, 0x05), qRgb(0xFF, 0xFF, 0x00)},
        {qRgb(0x30, 0x90, 0xE8), qRgb(0x40, 0x80, 0xFF)},
        {qRgb(0xFF, 0xFF, 0xE1), qRgb(0xFF, 0xFF, 0xFF)},
        // Alpha does not count.
        {qRgba(0xC0, 0xC0, 0xC0, 0x00), qRgb(0xC0, 0xC0, 0xC0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(palette.Pixel(c.colour), reference.Pixel(c.nearest)) << std::hex << c.colour;
}

TEST(DisplayPalette, ARowConvertsColourByColour)
{
    DisplayPalette palette = Shuffled(DisplayPaletteColours());
    // Black repeats and later returns, and 0xC1 follows 0xC0, so a result carried over from the
    // neighbour would show.
    const QRgb row[] = {qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0xC0, 0xC0, 0xC0), qRgb(0xC1, 0xC0, 0xC0), qRgb(0, 0, 0),
                        qRgb(0xFF, 0xFF, 0)};
    std::uint8_t out[std::size(row)] = {};
    palette.Convert(row, out, static_cast<int>(std::size(row)));
    for (std::size_t i = 0; i < std::size(row); ++i)
        EXPECT_EQ(out[i], palette.Pixel(row[i])) << i;
}

TEST(DisplayPalette, AColormapWithFewColoursStillGivesOne)
{
    // 40 is nearer 0 than 255 in each channel, hence pixel 7; 200, 180 and 250 are nearer 255,
    // hence 9.
    DisplayPalette palette({qRgb(0, 0, 0), qRgb(255, 255, 255)}, {7, 9});
    EXPECT_EQ(palette.Pixel(qRgb(40, 40, 40)), 7);
    EXPECT_EQ(palette.Pixel(qRgb(200, 180, 250)), 9);
}

} // namespace
