// libFuzzer target for the DIB decoder. The first byte picks the options (bit 0: icon entry,
// bit 1: palette indices), the next two give a bits offset (0 = packed); the rest is the DIB.
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzLimits.h"
#include "ProportionalMemory.h"
#include "platform/formats/Dib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    formats::DibOptions options;
    options.iconEntry = data[0] & 1;
    options.paletteIndices = data[0] & 2;
    options.bitsOffset = data[1] | data[2] << 8;
    options.limits = fuzzlimits::programsLimits();
    fuzzmemory::requireProportionate(size, [&]() -> std::size_t {
        const auto image = formats::decodeDib(std::span(data + 3, size - 3), options);
        return image ? image.value().sizeInBytes() : 0;
    });
    return 0;
}
