#pragma once
// Device-independent bitmaps: the one decoder behind .BMP files, icon entries and the bitmaps
// inside metafile records.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include <QImage>

#include "platform/formats/ErrorOr.h"
#include "platform/formats/Limits.h"

namespace formats {

// Told of parts of the input that a decoder has read for the last time, while it decodes, so that
// the caller may let go of them (the pages of a mapped file) before the picture is done. The
// parts are disjoint subspans of the input. Several threads may call it at once, so it must be
// safe for that and must not throw; no call comes after the decoder returns.
using ConsumedBytes = std::function<void(std::span<const std::uint8_t>)>;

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
    // Keep the bitmap's depth where Qt draws it so: 1 bit a pixel as QImage::Format_Mono, 2, 4 and
    // 8 bits (RLE4 and RLE8 included) as Format_Indexed8 (both with the colour table of 2^bitCount
    // entries), opaque pixels of 16, 24 and 32 bits as Format_RGB32. Those with alpha stay ARGB32.
    bool keepDepth = false;
    Limits limits = defaultLimits();
    // Told of uncompressed pixel rows once they are converted; other parts of the input (headers,
    // colour tables, compressed or embedded data, icon masks) are not reported.
    ConsumedBytes consumed = {};
};

// Decodes a DIB that starts with its info header (no file header). Returns a
// QImage::Format_ARGB32 image (unless options.keepDepth says otherwise), top row first; alpha is 255 except where the format gives
// transparency (icon masks, alpha bit-fields, 32-bit icons with alpha).
//
// It reads every header size Windows knows (12, 40, 52, 56, 108, 124 bytes, and OS/2 2.x headers
// of 16 to 64 bytes), 1, 2, 4, 8, 16, 24 and 32 bits per pixel, BI_RGB, BI_RLE8, BI_RLE4,
// BI_BITFIELDS, BI_ALPHABITFIELDS, and embedded PNG and JPEG streams. Where files stray:
// - only the first 2^bitCount colour-table entries are used; indices past a short table are
//   black; a packed DIB may declare at most 1024 entries (the bits' offset depends on them);
// - a bits offset inside the header or past the data is ignored, and the DIB read as packed;
// - pixels that RLE codes skip are palette index 0, as in the zeroed bits Windows decodes into;
//   runs into a row's padding are dropped, runs past it are errors;
// - 32-bit BI_RGB bitmaps are opaque, and bit-field masks count only when the compression says
//   bit-fields, as in GDI;
// - bits cut short are an error; RLE data that stops before the picture is done gives what it
//   holds, and the result's damage() says how many rows are lost; RLE with no data is an error.
ErrorOr<QImage> decodeDib(std::span<const std::uint8_t> bytes, const DibOptions& options = {});

} // namespace formats
