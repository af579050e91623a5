/*
 * Pins down how integers and reals become text and are read back: which strings the parsers
 * accept, how many digits a real gets and what the errors say. Most tests walk a table of inputs
 * and label each with SCOPED_TRACE, so that a failure names its case. Reals are long double, and
 * some cases need its wider range and precision. The last test repeats a few conversions under a
 * locale with a decimal comma.
 */
#include "platform/vcl/Conversions.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/vcl/SysUtils.h"

namespace {

using vcl::FloatToStr;
using vcl::StrToFloat;

TEST(Conversions, IntegersWriteAsDecimalDigitsAndReadBack) {
    // Includes both ends of the 32-bit and 64-bit ranges, where a narrower type or negating the
    // minimum would go wrong.
    const std::int64_t values[] = {0, -5, 42, 2147483647, -2147483648LL,
                                   std::numeric_limits<std::int64_t>::max(),
                                   std::numeric_limits<std::int64_t>::min()};
    for (std::int64_t v : values) {
        SCOPED_TRACE(v);
        EXPECT_EQ(vcl::StrToInt(vcl::IntToStr(v)), v);
        // Integers are read through the real conversion too; long double holds all 64 bits.
        EXPECT_EQ(StrToFloat(vcl::IntToStr(v)), static_cast<long double>(v));
    }
    EXPECT_EQ(vcl::IntToStr(-5), "-5");
}

TEST(Conversions, StrToIntAcceptsBlanksAndSignOnly) {
    EXPECT_EQ(vcl::StrToInt("  +17 "), 17);
    EXPECT_EQ(vcl::StrToInt("-0"), 0);
    // The last entry is one above the largest 64-bit integer and must be refused, not wrapped. No
    // entry reads as -99, so that result can only be the default.
    for (const char* bad :
         {"abc", "", " ", "12abc", "1.5", "+-5", "-", "0x10", "9223372036854775808"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(vcl::StrToIntDef(bad, -99), -99);
    }
    try {
        vcl::StrToInt("abc");
        FAIL() << "no error";
    } catch (const vcl::EConvertError& e) {
        EXPECT_EQ(e.Message(), "'abc' is not a valid integer value");
    }
}

TEST(Conversions, FloatToStrUsesTheGeneralFormat) {
    struct Case {
        long double value;
        const char* text;
    };
    // Fifteen significant digits are kept: 123456789012345 stays whole, while 1234567890123456 is
    // rounded to 1.23456789012346E15. The exponent form starts at 1E15 for large values and is
    // used for 1E-5, while 0.0001 is still written out. Negative zero loses its sign.
    const Case cases[] = {
        {0.0L, "0"},
        {-0.0L, "0"},
        {1.0L, "1"},
        {-2.5L, "-2.5"},
        {0.1L, "0.1"},
        {1.0L / 3.0L, "0.333333333333333"},
        {2.0L / 3.0L, "0.666666666666667"},
        {123456789012345.0L, "123456789012345"},
        {1234567890123456.0L, "1.23456789012346E15"},
        {1e14L, "100000000000000"},
        {1e15L, "1E15"},
        {1.5e20L, "1.5E20"},
        {0.0001L, "0.0001"},
        {0.00012345L, "0.00012345"},
        {1e-5L, "1E-5"},
        {-1.25e-7L, "-1.25E-7"},
        {1e300L, "1E300"},
        {1e-300L, "1E-300"},
        {999999999999999.5L, "1E15"}, // rounding to 15 digits carries into the exponent
        {739972.5L, "739972.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FloatToStr(c.value), c.text);
    }
    EXPECT_EQ(FloatToStr(std::numeric_limits<long double>::infinity()), "INF");
    EXPECT_EQ(FloatToStr(std::numeric_limits<long double>::quiet_NaN()), "NAN");
}

TEST(Conversions, WrittenRealsReadBackAsTheirValue) {
    // 1e4000 and -1e-4000 lie outside the range of double, so a conversion passing through double
    // would give infinity or zero. With the 80-bit type the largest value rounds down to
    // 1.18973149535723E4932, so its text can still be read.
    const long double values[] = {0.1L,    1.0L / 3.0L, -2.5L,        1e300L,     1e-300L,
                                  123456789012345.0L,  739972.123L, 1e4000L,    -1e-4000L,
                                  std::numeric_limits<long double>::max(), 3.9L};
    for (long double v : values) {
        const std::string text = FloatToStr(v);
        SCOPED_TRACE(text);
        // The bound follows from the 15 digits: in a number written d.dd..., the last digit is
        // worth 1e-14 and half of that is 5e-15. The leading part is at least 1, so the relative
        // error is no larger.
        const long double back = StrToFloat(text);
        // The text holds 15 significant digits: the value comes back within half a unit of the
        // last one...
        EXPECT_LE(std::fabs(back - v), std::fabs(v) * 5e-15L);
        // ...and a value that is the reading of such a text comes back exactly.
        EXPECT_EQ(FloatToStr(back), text);
        EXPECT_EQ(StrToFloat(FloatToStr(back)), back);
    }
}

TEST(Conversions, StrToFloatAcceptsDecimalNumbersOnly) {
    struct Case {
        const char* text;
        long double value;
    };
    const Case good[] = {
        {"3.9", 3.9L}, {"  -3.9  ", -3.9L}, {"+1E3", 1000.0L}, {"1e3", 1000.0L},
        {"2.5e-1", 0.25L}, {"1E+2", 100.0L}, {".5", 0.5L}, {"5.", 5.0L},
        {"007", 7.0L}, {"-0", -0.0L}, {"1e-5000", 0.0L}, // beneath the type: the nearest it holds
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.text);
        // No case expects -1, so a match shows that the value was really written.
        long double out = -1;
        ASSERT_TRUE(vcl::TextToFloat(c.text, out));
        EXPECT_EQ(out, c.value);
    }
    // Too large a number is refused, although one too small reads as zero. Spaces around a number
    // are accepted but a tab is not.
    for (const char* bad : {"12abc", "", "  ", "1e", "1e+", "e5", ".", "-", "0x10", "inf", "nan",
                            "1,5", "1.2.3", "1 2", "--1", "1e5000", "\t1"}) {
        SCOPED_TRACE(bad);
        long double out = 42;
        EXPECT_FALSE(vcl::TextToFloat(bad, out));
        EXPECT_EQ(out, 42); // untouched on failure
    }
    try {
        StrToFloat("x");
        FAIL() << "no error";
    } catch (const vcl::EConvertError& e) {
        EXPECT_EQ(e.Message(), "'x' is not a valid floating point value");
    }
}

// A desktop locale with a decimal comma must not change the settings file's numbers.
TEST(Conversions, IgnoreTheProcessLocale) {
    // Copied into a string because a later setlocale call may overwrite the text its result points
    // to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // The second locale is tried only if the first is missing. A failed setlocale changes nothing,
    // so the skip has nothing to restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    // These checks are EXPECT and not ASSERT, so a failing one still goes on to the line that
    // restores the locale for later tests.
    EXPECT_EQ(FloatToStr(-2.5L), "-2.5");
    EXPECT_EQ(StrToFloat("2.5"), 2.5L);
    long double out = 0;
    EXPECT_FALSE(vcl::TextToFloat("2,5", out));
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
