// libFuzzer target for .ICO and .CUR files.
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzLimits.h"
#include "ProportionalMemory.h"
#include "platform/formats/Ico.h"

// Decodes the input under the program's limits, and aborts when the heap's peak outgrows the
// picture kept plus the input's share.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzmemory::requireProportionate(size, [&]() -> std::size_t {
        const auto image = formats::decodeIcoFile(std::span(data, size), fuzzlimits::programsLimits());
        // A refused file keeps nothing, so its peak may reach only 16 MiB plus 64 bytes per input
        // byte.
        return image ? image.value().sizeInBytes() : 0;
    });
    return 0;
}
