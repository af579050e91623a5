#pragma once
// The objects that metafile records create: pens, brushes, fonts, regions and palettes.
#include <cstdint>

#include "platform/formats/Limits.h"
#include "platform/formats/WmfDeviceContext.h"
#include "platform/formats/WmfRecords.h"

namespace formats::wmf {

// The object that a creating record describes; monostate when the record is malformed or makes
// an object the player does not draw with (bitmaps). dc gives the colours of monochrome patterns.
Object createObject(std::uint16_t function, const Params& params, const DeviceContext& dc, const Limits& limits);

} // namespace formats::wmf
