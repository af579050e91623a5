// libFuzzer target for .BMP files.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/formats/Bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    formats::Limits limits;
    // Small enough that big pictures do not eat the run: the limit check itself is unit-tested.
    limits.maxPixelBytes = 8u << 20;
    (void)formats::decodeBmpFile(std::span(data, size), limits);
    return 0;
}
