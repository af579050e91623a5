#pragma once
// The memory a single decoded picture may take. Decoders refuse a picture whose pixels would pass
// this before they allocate anything.
#include <cstdint>
#include <limits>
#include <string>

namespace formats {

struct Limits {
    // 32-bit pixels; the default admits a 16384 x 16384 picture.
    std::uint64_t maxPixelBytes = 16384ull * 16384ull * 4ull;
    // For fuzzing: of the pixels that a decoder fills where its input does not bound the work
    // (those that RLE codes skip), the most it fills, in the first rows the input stores and the
    // first pixels of each; the others are left as allocated. Every size and offset is still
    // checked for the whole picture, so a fuzzer meets the real limits, but a small input that
    // claims a picture near them costs microseconds rather than a gigabyte of blank pixels.
    // Decoders for the program fill them all.
    std::uint64_t pixelsToFill = std::numeric_limits<std::uint64_t>::max();
};

// The limit in force for decoders called without one; a setting of the program.
Limits& defaultLimits();

// What one picture holds at a time (its pixels, the bitmaps and objects inside it), drawn from one
// limit, so that many parts each within the limit cannot together pass it.
class MemoryBudget {
public:
    explicit MemoryBudget(std::uint64_t limit) : limit_(limit) {}

    // Takes bytes, or nothing and false when they would pass the limit.
    bool take(std::uint64_t bytes)
    {
        if (bytes > limit_ - held_)
            return false;
        held_ += bytes;
        return true;
    }
    void give(std::uint64_t bytes) { held_ -= bytes < held_ ? bytes : held_; }

    std::uint64_t limit() const { return limit_; }
    std::uint64_t left() const { return limit_ - held_; }

private:
    std::uint64_t limit_;
    std::uint64_t held_ = 0;
};

// A size for a message: whole megabytes, or kilobytes below one megabyte.
inline std::string sizeText(std::uint64_t bytes)
{
    return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + " MB" : std::to_string(bytes >> 10) + " KB";
}

} // namespace formats
