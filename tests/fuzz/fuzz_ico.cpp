// libFuzzer target for .ICO and .CUR files.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/formats/Ico.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    formats::Limits limits;
    // Small enough that big pictures do not eat the run: the limit check itself is unit-tested.
    limits.maxPixelBytes = 8u << 20;
    (void)formats::decodeIcoFile(std::span(data, size), limits);
    return 0;
}
