// libFuzzer target for .BMP files, at the program's own memory limit. A small input may claim a
// picture near it: its sizes are checked as the program checks them, and its first rows filled.
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzLimits.h"
#include "ProportionalMemory.h"
#include "platform/formats/Bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzmemory::requireProportionate(size, [&]() -> std::size_t {
        const auto image = formats::decodeBmpFile(std::span(data, size), fuzzlimits::programsLimits());
        return image ? image.value().sizeInBytes() : 0;
    });
    return 0;
}
