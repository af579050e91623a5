#pragma once
// The info header of a device-independent bitmap, read and checked: what the pixel decoders need
// to know, in one form for every header size.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/formats/Dib.h"
#include "platform/formats/ErrorOr.h"

namespace formats {

enum class DibCompression { Rgb, Rle8, Rle4, Bitfields, Jpeg, Png };


struct DibHeader {
    std::uint32_t headerSize = 0;
    int width = 0;
    int height = 0;  // rows of the picture (for an icon entry: of the XOR image, without the mask)
    bool topDown = false;
    int bitCount = 0;
    DibCompression compression = DibCompression::Rgb;
    std::uint32_t imageSize = 0;  // biSizeImage: only meaningful for compressed bits; 0 = unknown
    // Red, green, blue, alpha masks of 16- and 32-bit pixels; alpha 0 = no transparency.
    std::array<std::uint32_t, 4> masks{};
    std::size_t paletteOffset = 0;  // after the header and any bit-field masks that follow it
    std::uint32_t paletteEntries = 0;  // entries the header declares: only 2^bitCount are ever used
    std::size_t paletteEntrySize = 4;  // RGBQUAD; RGBTRIPLE for the 12-byte header; 2 for indices

    // Bytes of one stored row: rows are padded to 32 bits.
    std::uint64_t stride() const { return (static_cast<std::uint64_t>(width) * bitCount + 31) / 32 * 4; }
    bool isRle() const { return compression == DibCompression::Rle8 || compression == DibCompression::Rle4; }
};

ErrorOr<DibHeader> parseDibHeader(std::span<const std::uint8_t> bytes, const DibOptions& options);

} // namespace formats
