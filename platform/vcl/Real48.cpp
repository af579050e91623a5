#include "platform/vcl/Real48.h"

#include <cmath>

#include "platform/vcl/SysUtils.h"

namespace vcl {
namespace {

constexpr int kStoredBits = 39;         // the mantissa bits in the image; the leading 1 is implied
constexpr int kSignificantBits = 40;
constexpr int kBias = 129;
constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << kStoredBits;

// frexpl's exponent k (|v| = m * 2^k, m in [0.5, 1)) is one above the binary exponent of 1.f.
constexpr int ExponentByte(int k) { return k - 1 + kBias; }

// Fits the 64-bit range? Written as a comparison that NaN fails.
bool InInt64Range(long double whole) { return whole >= -0x1p63L && whole < 0x1p63L; }

} // namespace

Real48::Real48(long double value) {
    if (value == 0.0L) return; // -0 as well: the layout has one zero
    if (!std::isfinite(value)) throw EOverflow();

    int k = 0;
    const long double scaled = std::ldexp(std::frexp(std::fabs(value), &k), kSignificantBits);
    long double mantissa = std::trunc(scaled);
    // All dropped bits count: only a remainder of half or more rounds up, away from zero.
    if (scaled - mantissa >= 0.5L) mantissa += 1.0L;
    if (mantissa == 0x1p40L) { // rounding carried into a new binary digit
        mantissa = 0x1p39L;
        ++k;
    }

    const int exponent = ExponentByte(k);
    if (exponent < 1) return; // too small for the type
    if (exponent > 255) throw EOverflow();
    value_ = std::copysign(std::ldexp(mantissa, k - kSignificantBits), value);
}

std::array<std::uint8_t, 6> Real48::Bytes() const {
    std::array<std::uint8_t, 6> bytes{};
    if (value_ == 0.0L) return bytes;

    int k = 0;
    const long double scaled = std::ldexp(std::frexp(std::fabs(value_), &k), kSignificantBits);
    const std::uint64_t stored = static_cast<std::uint64_t>(scaled) - kHiddenBit;
    bytes[0] = static_cast<std::uint8_t>(ExponentByte(k));
    for (int i = 0; i < 5; ++i) bytes[1 + i] = static_cast<std::uint8_t>(stored >> (8 * i));
    if (std::signbit(value_)) bytes[5] |= 0x80;
    return bytes;
}

Real48 Real48::FromBytes(const std::array<std::uint8_t, 6>& bytes) {
    Real48 result;
    if (bytes[0] == 0) return result; // the mantissa bytes of a zero carry no meaning

    std::uint64_t stored = 0;
    for (int i = 0; i < 5; ++i) stored |= std::uint64_t{bytes[1 + i]} << (8 * i);
    stored &= kHiddenBit - 1;
    const long double magnitude = std::ldexp(static_cast<long double>(kHiddenBit | stored),
                                             bytes[0] - kBias - kStoredBits);
    result.value_ = (bytes[5] & 0x80) ? -magnitude : magnitude;
    return result;
}

std::int64_t Round(long double value) {
    // Worked out by hand rather than with rintl, so that the result does not hang on the
    // rounding mode someone else may have left in the floating-point environment.
    long double whole = std::floor(value);
    const long double fraction = value - whole; // exact for every value in range
    if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0.0L)) whole += 1.0L;
    if (!InInt64Range(whole)) throw EOverflow();
    return static_cast<std::int64_t>(whole);
}

std::int64_t Trunc(long double value) {
    const long double whole = std::trunc(value);
    if (!InInt64Range(whole)) throw EOverflow();
    return static_cast<std::int64_t>(whole);
}

} // namespace vcl
