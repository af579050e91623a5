// libFuzzer target for the DIB decoder. The first byte picks the options (bit 0: icon entry,
// bit 1: palette indices), the next two give a bits offset (0 = packed); the rest is the DIB.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/formats/Dib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    formats::DibOptions options;
    options.iconEntry = data[0] & 1;
    options.paletteIndices = data[0] & 2;
    options.bitsOffset = data[1] | data[2] << 8;
    // Small enough that big pictures do not eat the run: the limit check itself is unit-tested.
    options.limits.maxPixelBytes = 8u << 20;
    (void)formats::decodeDib(std::span(data + 3, size - 3), options);
    return 0;
}
