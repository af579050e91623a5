#pragma once
// .BMP files: a 14-byte file header, then a DIB.
#include <cstdint>
#include <span>

#include <QImage>

#include "platform/formats/Dib.h"
#include "platform/formats/ErrorOr.h"
#include "platform/formats/Limits.h"

namespace formats {

// The picture keeps the bitmap's depth (DibOptions::keepDepth). consumed: as DibOptions::consumed,
// with parts of bytes.
ErrorOr<QImage> decodeBmpFile(std::span<const std::uint8_t> bytes, const Limits& limits = defaultLimits(),
                              const ConsumedBytes& consumed = {});

} // namespace formats
