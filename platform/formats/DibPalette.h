#pragma once
// A bitmap's colour table as ready-made ARGB values, so that pixel loops only index it.
#include <array>
#include <cstddef>
#include <span>

#include <QRgb>

namespace formats {

// Always 256 entries: an index that the table does not cover gives opaque black.
using DibPalette = std::array<QRgb, 256>;

// Reads count entries of entrySize bytes (3: RGBTRIPLE, 4: RGBQUAD, 2: an index into the logical
// palette, looked up among the system's 20 static colours). table holds at least count entries.
DibPalette readDibPalette(std::span<const std::uint8_t> table, std::size_t count, std::size_t entrySize);

} // namespace formats
