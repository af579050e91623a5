#pragma once
// Uncompressed pixel rows (BI_RGB and BI_BITFIELDS) into a picture: ARGB32 or RGB32 colours, or
// the indices themselves in a Mono (1 bit) or Indexed8 (2, 4, 8 bits) picture.
#include <cstdint>
#include <span>

#include <QImage>

#include "platform/formats/Dib.h"
#include "platform/formats/DibHeader.h"
#include "platform/formats/DibPalette.h"

namespace formats {

// bits holds header.stride() * header.height bytes; image is header.width x header.height.
// consumed, if set, is told of the rows of bits as they are converted.
void decodeUncompressedRows(const DibHeader& header, const DibPalette& palette, std::span<const std::uint8_t> bits,
                            QImage& image, const ConsumedBytes& consumed);

} // namespace formats
