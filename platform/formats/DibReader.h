#pragma once
// Little-endian fields of a byte span, bounds-checked. A field that does not lie wholly inside the
// span reads as 0: that is what a short header means (OS/2 2.x headers may stop after any field,
// and the fields they leave out are zero). Callers check with has() what must be present.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/formats/ErrorOr.h"

namespace formats {

class DibReader {
public:
    explicit DibReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }
    bool has(std::size_t offset, std::size_t count) const
    {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }

    std::uint8_t u8(std::size_t offset) const { return has(offset, 1) ? bytes_[offset] : 0; }
    std::uint16_t u16(std::size_t offset) const
    {
        if (!has(offset, 2))
            return 0;
        return static_cast<std::uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
    }
    std::uint32_t u32(std::size_t offset) const
    {
        if (!has(offset, 4))
            return 0;
        return static_cast<std::uint32_t>(bytes_[offset]) | static_cast<std::uint32_t>(bytes_[offset + 1]) << 8
            | static_cast<std::uint32_t>(bytes_[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes_[offset + 3]) << 24;
    }
    std::int32_t i32(std::size_t offset) const { return static_cast<std::int32_t>(u32(offset)); }

    // The bytes from offset to the end; empty when offset is past the end.
    std::span<const std::uint8_t> from(std::size_t offset) const
    {
        return offset <= bytes_.size() ? bytes_.subspan(offset) : std::span<const std::uint8_t>();
    }

private:
    std::span<const std::uint8_t> bytes_;
};

// The error for input that stops short: "truncated palette: need 1064 bytes, have 524".
inline Error truncated(const std::string& what, std::uint64_t need, std::uint64_t have)
{
    return Error("truncated " + what + ": need " + std::to_string(need) + " bytes, have " + std::to_string(have));
}

} // namespace formats
