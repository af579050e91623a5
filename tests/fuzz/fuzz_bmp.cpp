// libFuzzer target for .BMP files.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ProportionalMemory.h"
#include "platform/formats/Bmp.h"

// Decodes the input as a bitmap file and reports the decoded image's bytes as kept memory; a
// refused file counts as 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzmemory::requireProportionate(size, [&]() -> std::size_t {
        const auto image = formats::decodeBmpFile(std::span(data, size));
        return image ? image.value().sizeInBytes() : 0;
    });
    return 0;
}
