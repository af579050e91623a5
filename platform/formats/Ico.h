#pragma once
// .ICO and .CUR files: a directory of entries, each a DIB with an AND mask or a PNG.
#include <cstdint>
#include <span>

#include <QImage>

#include "platform/formats/Dib.h"
#include "platform/formats/ErrorOr.h"
#include "platform/formats/Limits.h"

namespace formats {

// The entry a picture browser shows: the largest, then the one with the most colours. consumed:
// as DibOptions::consumed, with the pixel rows of a DIB entry.
ErrorOr<QImage> decodeIcoFile(std::span<const std::uint8_t> bytes, const Limits& limits = defaultLimits(),
                              const ConsumedBytes& consumed = {});

} // namespace formats
