#pragma once
// The bitmaps inside metafile records: device-independent bitmaps, and the device-dependent
// BITMAP16 of the oldest bit-block records.
#include <cstdint>
#include <optional>
#include <span>

#include <QImage>
#include <QRgb>

#include "platform/formats/ErrorOr.h"
#include "platform/formats/Limits.h"
#include "platform/formats/WmfDeviceContext.h"

namespace formats::wmf {

// Where a record keeps its bitmap.
struct RecordBitmap {
    enum Kind { Dib, Bitmap16 };
    Kind kind = Dib;
    // A packed DIB; or the 10-byte BITMAP16 header, whose bits follow it in bit-block records
    // and come later in a pattern brush record.
    std::span<const std::uint8_t> bytes;
    std::span<const std::uint8_t> bits;  // BITMAP16 only
    // DIB only: DIB_PAL_COLORS means its colour table holds indices into the selected logical
    // palette (or, with none selected, into the system's static colours).
    int colorUsage = 0;

    static RecordBitmap dib(std::span<const std::uint8_t> bytes, int colorUsage)
    {
        return {.kind = Dib, .bytes = bytes, .bits = {}, .colorUsage = colorUsage};
    }
    static RecordBitmap bitmap16(std::span<const std::uint8_t> header, std::span<const std::uint8_t> bits)
    {
        return {.kind = Bitmap16, .bytes = header, .bits = bits, .colorUsage = 0};
    }
};

// Whether a packed DIB's bits are compressed (RLE, JPEG or PNG).
bool compressedDib(std::span<const std::uint8_t> dib);

// The bytes that the decoded pixels take, as the header gives them; an error when there is no
// bitmap header to read, or its bits are cut short.
ErrorOr<std::uint64_t> decodedBytes(const RecordBitmap& bitmap);

// The bitmap, or why it is malformed or would pass the limit. Palette indices resolve
// through dc's palette; a monochrome BITMAP16 takes foreground (0 bits) and background (1 bits)
// from dc's text and background colours, as GDI does when it copies a monochrome bitmap to colour.
ErrorOr<QImage> decode(const RecordBitmap& bitmap, const DeviceContext& dc, const Limits& limits);

} // namespace formats::wmf
