#pragma once
// Uncompressed pixel rows (BI_RGB and BI_BITFIELDS) into an ARGB32 picture.
#include <cstdint>
#include <span>

#include <QImage>

#include "platform/formats/DibHeader.h"
#include "platform/formats/DibPalette.h"

namespace formats {

// bits holds header.stride() * header.height bytes; image is header.width x header.height.
void decodeUncompressedRows(const DibHeader& header, const DibPalette& palette, std::span<const std::uint8_t> bits,
                            QImage& image);

} // namespace formats
