#pragma once
// The objects that metafile records create: pens, brushes, fonts, regions and palettes.
#include <cstdint>
#include <optional>

#include <QImage>

#include "platform/formats/WmfBitmaps.h"
#include "platform/formats/WmfDeviceContext.h"
#include "platform/formats/WmfRecords.h"

namespace formats::wmf {

// The bitmap that a pattern brush record carries; nothing for other records, and for a DIB of
// compressed bits, which GDI makes no brush of.
std::optional<RecordBitmap> patternOf(std::uint16_t function, const Params& params);

// The object that a creating record describes, pattern being its decoded bitmap (null when it
// has none or it is malformed); monostate when the record is malformed, makes an object the
// player does not draw with (bitmaps), or a pattern brush without a pattern.
Object createObject(std::uint16_t function, const Params& params, const QImage* pattern);

// The memory an entry of the object table holds, but for a pattern's pixels: those are the
// picture's decoded bitmaps, counted once there.
std::uint64_t footprint(const Object& object);

} // namespace formats::wmf
