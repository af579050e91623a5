#pragma once
// Device-independent bitmaps: the one decoder behind .BMP files, icon entries and the bitmaps
// inside metafile records.
#include <cstddef>
#include <cstdint>
#include <span>

#include <QImage>

#include "platform/formats/ErrorOr.h"
#include "platform/formats/Limits.h"

namespace formats {

struct DibOptions {
    // Where the pixel bits start, counted from the start of the header; 0 = right after the
    // header, its bit-field masks and its colour table (a packed DIB).
    std::size_t bitsOffset = 0;
    // An icon or cursor entry: the header's height counts the XOR image and the AND mask, and the
    // mask (1 bit per pixel, rows padded to 32 bits) follows the XOR bits and gives transparency.
    bool iconEntry = false;
    // The colour table holds 16-bit indices into a logical palette (DIB_PAL_COLORS in metafile
    // records). With no palette to look them up, indices map to the system's 20 static colours.
    bool paletteIndices = false;
    Limits limits = defaultLimits();
};

// Decodes a DIB that starts with its info header (no file header). Returns a
// QImage::Format_ARGB32 image, top row first; alpha is 255 except where the format gives
// transparency (icon masks, alpha bit-fields, 32-bit icons with alpha).
ErrorOr<QImage> decodeDib(std::span<const std::uint8_t> bytes, const DibOptions& options = {});

} // namespace formats
