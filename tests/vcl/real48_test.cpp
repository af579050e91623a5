#include "platform/vcl/Real48.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/vcl/SysUtils.h"

namespace {

using vcl::Real48;
using Image = std::array<std::uint8_t, 6>;

struct ImageCase {
    long double value;
    Image bytes;
};

// Images worked out by hand from the layout: exponent byte, then 39 mantissa bits little-endian
// with the sign on top of the last byte.
const ImageCase kImages[] = {
    {1.0L, {0x81, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {-1.0L, {0x81, 0x00, 0x00, 0x00, 0x00, 0x80}},
    {0.5L, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {10.0L, {0x84, 0x00, 0x00, 0x00, 0x00, 0x20}},
    {42.5L, {0x86, 0x00, 0x00, 0x00, 0x00, 0x2A}},
    {255.0L, {0x88, 0x00, 0x00, 0x00, 0x00, 0x7F}},
    {-255.0L, {0x88, 0x00, 0x00, 0x00, 0x00, 0xFF}},
    {0.0L, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {0x1p-128L, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00}},                // smallest
    {0x1.fffffffffep126L, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},      // largest
    // Inexact: 0.1 and 1/3 have bit 41 set and more bits behind it, so they round up.
    {0.1L, {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
    {1.0L / 3.0L, {0x7F, 0xAB, 0xAA, 0xAA, 0xAA, 0x2A}},
};

TEST(Real48, ImagesMatchTheLayoutAndReadBack) {
    for (const auto& c : kImages) {
        SCOPED_TRACE(static_cast<double>(c.value));
        const Real48 r(c.value);
        EXPECT_EQ(r.Bytes(), c.bytes);
        EXPECT_EQ(static_cast<long double>(Real48::FromBytes(c.bytes)),
                  static_cast<long double>(r));
    }
}

TEST(Real48, ZeroHasOneImageWhateverItsMantissaBytesHold) {
    EXPECT_EQ(Real48(-0.0L).Bytes(), Image{});
    EXPECT_EQ(static_cast<long double>(Real48::FromBytes({0x00, 0x12, 0x34, 0x56, 0x78, 0x9A})),
              0.0L);
}

TEST(Real48, KeepsFortySignificantBits) {
    const long double exact = 1.0L + 0x1p-39L; // the last stored bit
    EXPECT_EQ(static_cast<long double>(Real48(exact)), exact);
    EXPECT_EQ(Real48(exact).Bytes(), (Image{0x81, 0x01, 0x00, 0x00, 0x00, 0x00}));
}

TEST(Real48, DroppedBitsRoundToNearestWithHalvesAwayFromZero) {
    struct Case {
        long double in, out;
    };
    const Case cases[] = {
        {1.0L + 0x1p-40L, 1.0L + 0x1p-39L},             // exactly half, even below: still up
        {-(1.0L + 0x1p-40L), -(1.0L + 0x1p-39L)},       // away from zero for negatives too
        {1.0L + 0x1p-40L - 0x1p-62L, 1.0L},             // just under half: down
        {1.0L + 0x1p-40L + 0x1p-62L, 1.0L + 0x1p-39L},  // just over half: up
        {2.0L - 0x1p-41L, 2.0L},                        // carry into the exponent
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.in));
        EXPECT_EQ(static_cast<long double>(Real48(c.in)), c.out);
    }
}

TEST(Real48, TooSmallBecomesZeroTooLargeThrows) {
    EXPECT_EQ(static_cast<long double>(Real48(0x1p-129L)), 0.0L);
    EXPECT_EQ(static_cast<long double>(Real48(-1e-300L)), 0.0L);
    EXPECT_EQ(static_cast<long double>(Real48(0x1p-128L - 0x1p-170L)), 0x1p-128L); // rounds up
    EXPECT_THROW(Real48(0x1p127L), vcl::EOverflow);
    EXPECT_THROW(Real48(0x1.fffffffffffp126L), vcl::EOverflow); // rounds past the largest
    EXPECT_THROW(Real48(1e300L), vcl::EOverflow);
}

TEST(Real48, ArithmeticRoundsEachResult) {
    const Real48 one(1.0L), tiny(0x1p-40L);
    EXPECT_EQ(static_cast<long double>(one + tiny), 1.0L + 0x1p-39L); // exact half: away
    EXPECT_EQ(static_cast<long double>(Real48(-1.0L) - tiny), -(1.0L + 0x1p-39L));
    EXPECT_EQ((Real48(1.0L) / Real48(3.0L)).Bytes(), (Image{0x7F, 0xAB, 0xAA, 0xAA, 0xAA, 0x2A}));
    EXPECT_EQ((Real48(2.0L) / Real48(10.0L)).Bytes(), (Image{0x7E, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}));
    EXPECT_EQ(static_cast<long double>(Real48(1.5L) * Real48(4.0L)), 6.0L);
    EXPECT_EQ(static_cast<long double>(Real48(0x1p-100L) * Real48(0x1p-100L)), 0.0L);
    EXPECT_THROW(Real48(0x1p100L) * Real48(0x1p100L), vcl::EOverflow);
    EXPECT_THROW(Real48(1.0L) / Real48(0.0L), vcl::EOverflow);
}

TEST(Real48, RoundTiesGoToEvenTruncGoesTowardZero) {
    struct Case {
        long double in;
        std::int64_t round, trunc;
    };
    const Case cases[] = {
        {42.5L, 42, 42},     {127.5L, 128, 127}, {212.5L, 212, 212}, {-2.5L, -2, -2},
        {-3.5L, -4, -3},     {2.4999L, 2, 2},    {2.5001L, 3, 2},    {-3.9L, -4, -3},
        {3.9L, 4, 3},        {0.0L, 0, 0},       {1e18L, 1000000000000000000, 1000000000000000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.in));
        EXPECT_EQ(vcl::Round(c.in), c.round);
        EXPECT_EQ(vcl::Trunc(c.in), c.trunc);
    }
    EXPECT_THROW(vcl::Round(0x1p63L), vcl::EOverflow);
    EXPECT_THROW(vcl::Trunc(-0x1p64L), vcl::EOverflow);
    EXPECT_EQ(vcl::Round(-0x1p63L), INT64_MIN);
}

// The graphic label's gradient from blue 255 to 0 over 6 lines: the step 42.5 is exact, so lines
// land on halves and the ties-to-even rounding shows.
TEST(Real48, GradientSequenceFromBlueToBlackOverSixLines) {
    const Real48 step(255.0L / 6);
    Real48 cur(255.0L);
    std::vector<std::int64_t> lines;
    for (int i = 0; i < 6; ++i) {
        cur = cur - step;
        lines.push_back(vcl::Round(cur));
    }
    EXPECT_EQ(lines, (std::vector<std::int64_t>{212, 170, 128, 85, 42, 0}));
}

// A present-day date keeps steps of 2^-20 day (about 0.08 s), the resolution of the splash
// screen's start time.
TEST(Real48, PresentDayDatesKeepAboutATwelfthOfASecond) {
    const long double day = 739972.0L; // 22 December 2026
    EXPECT_EQ(static_cast<long double>(Real48(day + 0x1p-20L)), day + 0x1p-20L);
    EXPECT_EQ(static_cast<long double>(Real48(day + 0x1p-22L)), day);
}

} // namespace
