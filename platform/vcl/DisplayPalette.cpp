#include "platform/vcl/DisplayPalette.h"

#include <algorithm>
#include <limits>

namespace vcl {

namespace {

constexpr QRgb kVgaColours[16] = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
    0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

// Five levels a channel, among them every level of the VGA colours: 125 colours, which leave half
// of a 256-entry colormap to the window manager and other programs.
constexpr int kCubeLevels[5] = {0x00, 0x40, 0x80, 0xC0, 0xFF};

constexpr int kCellBits = 6;

int CellOf(QRgb rgb)
{
    constexpr int shift = 8 - kCellBits;
    return (qRed(rgb) >> shift) << (2 * kCellBits) | (qGreen(rgb) >> shift) << kCellBits | (qBlue(rgb) >> shift);
}

// A channel's value for the middle of its cell, spread over 0..255 so that 0 and 255 stay exact.
int CellChannel(int cell)
{
    return cell << (8 - kCellBits) | cell >> (2 * kCellBits - 8);
}

int Distance(QRgb a, int red, int green, int blue)
{
    const int dr = qRed(a) - red, dg = qGreen(a) - green, db = qBlue(a) - blue;
    return dr * dr + dg * dg + db * db;
}

} // namespace

std::vector<QRgb> DisplayPaletteColours()
{
    std::vector<QRgb> colours(std::begin(kVgaColours), std::end(kVgaColours));
    for (const int r : kCubeLevels)
        for (const int g : kCubeLevels)
            for (const int b : kCubeLevels) {
                const QRgb colour = qRgb(r, g, b);
                if (std::find(std::begin(kVgaColours), std::end(kVgaColours), colour) == std::end(kVgaColours))
                    colours.push_back(colour);
            }
    return colours;
}

DisplayPalette::DisplayPalette(std::vector<QRgb> colours, std::vector<std::uint8_t> pixels)
    : colours_(std::move(colours)), pixels_(std::move(pixels)), nearest_(std::size_t{1} << (3 * kCellBits), -1)
{
}

std::uint8_t DisplayPalette::Pixel(QRgb rgb)
{
    const int cell = CellOf(rgb);
    std::int16_t& nearest = nearest_[static_cast<std::size_t>(cell)];
    if (nearest < 0) {
        constexpr int mask = (1 << kCellBits) - 1;
        const int red = CellChannel(cell >> (2 * kCellBits)), green = CellChannel(cell >> kCellBits & mask),
                  blue = CellChannel(cell & mask);
        int best = std::numeric_limits<int>::max();
        for (std::size_t i = 0; i < colours_.size(); ++i)
            if (const int d = Distance(colours_[i], red, green, blue); d < best) {
                best = d;
                nearest = static_cast<std::int16_t>(i);
            }
    }
    return pixels_[static_cast<std::size_t>(nearest)];
}

void DisplayPalette::Convert(const QRgb* in, std::uint8_t* out, int count)
{
    // Windows are drawn in runs of one colour: look each run up once.
    QRgb last = 0;
    std::uint8_t pixel = 0;
    for (int i = 0; i < count; ++i) {
        if (i == 0 || in[i] != last) {
            last = in[i];
            pixel = Pixel(last);
        }
        out[i] = pixel;
    }
}

} // namespace vcl
