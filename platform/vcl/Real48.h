#pragma once
// The platform's 6-byte real: 1 sign bit, an 8-bit exponent biased by 129 (exponent byte 0 is zero)
// and 40 significant bits, the leading 1 not stored. No infinities, no NaN.
//
// Arithmetic happens in 80-bit extended precision (long double) and every stored result is rounded
// to 40 bits, a dropped half going away from zero. The gradient of the graphic label and the splash
// screen's start time depend on exactly this rounding, so it is kept bit for bit.
#include <array>
#include <cstdint>

namespace vcl {

class Real48 {
public:
    constexpr Real48() = default;
    // Rounds to 40 significant bits; a result below the smallest normal value becomes 0, one above
    // the largest value (or an infinity or NaN) throws EOverflow.
    explicit Real48(long double value);

    // Every Real48 is exactly a long double, so reading it back loses nothing; this also lets a
    // Real48 take part in extended-precision expressions (StartTime + 1.0L / 72).
    operator long double() const { return value_; }

    // Byte 0 the exponent, bytes 1..5 the 39 stored mantissa bits little-endian, the sign in the
    // top bit of byte 5.
    std::array<std::uint8_t, 6> Bytes() const;
    static Real48 FromBytes(const std::array<std::uint8_t, 6>& bytes);

    friend Real48 operator+(Real48 a, Real48 b) { return Real48(a.value_ + b.value_); }
    friend Real48 operator-(Real48 a, Real48 b) { return Real48(a.value_ - b.value_); }
    friend Real48 operator*(Real48 a, Real48 b) { return Real48(a.value_ * b.value_); }
    friend Real48 operator/(Real48 a, Real48 b) { return Real48(a.value_ / b.value_); }

private:
    long double value_ = 0.0L; // always exactly representable in the 6-byte layout
};

// To the nearest integer, a tie going to the even one (the x87 default rounding: 42.5 -> 42,
// 127.5 -> 128). Throws EOverflow outside the 64-bit range. A Real48 converts implicitly.
std::int64_t Round(long double value);
// Toward zero (3.9 -> 3, -3.9 -> -3). Throws EOverflow outside the 64-bit range.
std::int64_t Trunc(long double value);

} // namespace vcl
