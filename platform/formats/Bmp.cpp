#include "platform/formats/Bmp.h"

#include <string>

#include "platform/formats/DibReader.h"

namespace formats {

namespace {

constexpr std::size_t fileHeaderSize = 14;  // BITMAPFILEHEADER

} // namespace

ErrorOr<QImage> decodeBmpFile(std::span<const std::uint8_t> bytes, const Limits& limits, const ConsumedBytes& consumed)
{
    const DibReader reader(bytes);
    if (!reader.has(0, fileHeaderSize))
        return truncated("file header", fileHeaderSize, bytes.size());
    const std::uint16_t magic = reader.u16(0);
    if (magic == ('B' | 'A' << 8))
        return Error("BMP is an OS/2 bitmap array, which is not supported");
    if (magic != ('B' | 'M' << 8))
        return Error("BMP has invalid magic");
    // bfSize and the two reserved words are ignored, as Windows does: writers fill them in
    // inconsistently (OS/2 writers put the headers' size, or a hotspot, there).
    const std::uint32_t bitsOffset = reader.u32(10);
    DibOptions options;
    options.limits = limits;
    options.consumed = consumed;
    options.keepDepth = true;
    // An offset that cannot be right (inside the headers, past the end) leaves the DIB packed.
    // Past the end, the file lost its pixels or its offset: what follows the colour table may be
    // either, so the picture is shown as damaged.
    options.bitsOffset = bitsOffset > fileHeaderSize ? bitsOffset - fileHeaderSize : 0;
    auto image = decodeDib(bytes.subspan(fileHeaderSize), options);
    if (bitsOffset > bytes.size())
        image.noteDamage("pixel data offset " + std::to_string(bitsOffset) + " is past the end of the file ("
                         + std::to_string(bytes.size()) + " bytes); the bytes after the colour table are shown");
    return image;
}

} // namespace formats
