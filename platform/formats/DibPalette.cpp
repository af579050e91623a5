#include "platform/formats/DibPalette.h"

#include <algorithm>
#include <cstdint>

namespace formats {

namespace {

// The default logical palette: the 20 colours Windows reserves, in palette order.
constexpr std::array<QRgb, 20> staticColours = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080,
    0xFFC0C0C0, 0xFFC0DCC0, 0xFFA6CAF0, 0xFFFFFBF0, 0xFFA0A0A4, 0xFF808080, 0xFFFF0000,
    0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

} // namespace

DibPalette readDibPalette(std::span<const std::uint8_t> table, std::size_t count, std::size_t entrySize)
{
    DibPalette palette;
    palette.fill(0xFF000000);
    count = std::min(count, palette.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = table.data() + i * entrySize;
        if (entrySize == 2) {
            // An index past the default palette's end gives its first entry, black.
            const unsigned index = entry[0] | entry[1] << 8;
            palette[i] = index < staticColours.size() ? staticColours[index] : staticColours[0];
        } else {
            palette[i] = qRgb(entry[2], entry[1], entry[0]);
        }
    }
    return palette;
}

} // namespace formats
