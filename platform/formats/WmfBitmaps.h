#pragma once
// The bitmaps inside metafile records: device-independent bitmaps, and the device-dependent
// BITMAP16 of the oldest bit-block records.
#include <cstdint>
#include <optional>
#include <span>

#include <QImage>
#include <QRgb>

#include "platform/formats/Limits.h"
#include "platform/formats/WmfDeviceContext.h"

namespace formats::wmf {

// A packed DIB; colorUsage DIB_PAL_COLORS means its colour table holds indices into the selected
// logical palette (or, with none selected, into the system's static colours).
std::optional<QImage> decodeRecordDib(std::span<const std::uint8_t> bytes, int colorUsage, const Palette* palette,
                                      const Limits& limits);

// A BITMAP16 header and its bits. A monochrome one takes foreground (0 bits) and background
// (1 bits) from the device context, as GDI does when it copies a monochrome bitmap to colour.
// header is the 10-byte header; bits follow it in bit-block records, and come later in a
// pattern brush record.
std::optional<QImage> decodeBitmap16(std::span<const std::uint8_t> header, std::span<const std::uint8_t> bits,
                                     QRgb foreground, QRgb background, const Limits& limits);

} // namespace formats::wmf
