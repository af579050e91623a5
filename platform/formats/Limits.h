#pragma once
// The memory a single decoded picture may take. Decoders refuse a picture whose pixels would pass
// this before they allocate anything.
#include <cstdint>

namespace formats {

struct Limits {
    // 32-bit pixels; the default admits a 16384 x 16384 picture.
    std::uint64_t maxPixelBytes = 16384ull * 16384ull * 4ull;
};

// The limit in force for decoders called without one; a setting of the program.
Limits& defaultLimits();

} // namespace formats
