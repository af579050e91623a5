#pragma once
// Making the decoded picture: every decoder's result comes from here, so that the memory limit is
// checked the same way, before anything is allocated.
#include <cstdint>
#include <optional>
#include <span>

#include <QImage>

#include "platform/formats/ErrorOr.h"
#include "platform/formats/Limits.h"

namespace formats {

// An error when a width x height picture of 32-bit pixels (both sides positive) would pass the limit.
std::optional<Error> checkPictureSize(std::int64_t width, std::int64_t height, const Limits& limits);

// An uninitialised picture (Format_ARGB32, RGB32, Indexed8 or Mono), or why there is none. The
// limit counts 32 bits a pixel whatever the format.
ErrorOr<QImage> allocatePicture(int width, int height, const Limits& limits,
                                QImage::Format format = QImage::Format_ARGB32);

enum class EmbeddedFormat { Png, Jpeg };

// A PNG or JPEG stream carried inside a bitmap or an icon, decoded by Qt to Format_ARGB32. The
// stream's own header gives the size, which is checked before Qt decodes the pixels.
ErrorOr<QImage> decodeEmbeddedImage(std::span<const std::uint8_t> bytes, EmbeddedFormat format, const Limits& limits);

} // namespace formats
