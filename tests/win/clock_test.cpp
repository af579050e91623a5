/*
 * Checks the conversion of calendar fields to a day number with a fraction, and the clock that
 * reports the present in the same form. Whole days are compared with a count taken from the
 * std::chrono calendar, so a mistake in the leap year arithmetic shows as a difference. The
 * fraction is measured in hundredths of a second, 8640000 to the day. The replaceable clock is
 * shared state, so the test that sets it resets it before reading the system time.
 */
#include "platform/win/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "platform/vcl/SysUtils.h"

namespace {

using namespace std::chrono;

// The day number worked out with the standard library's civil calendar, independently of the
// clock's own arithmetic.
long CalendarDay(sys_days date) {
    const sys_days first = year{1} / January / day{1};
    // The difference is 0 for the first day itself, so 1 is added to make 1 January of year 1 day
    // 1.
    return static_cast<long>((date - first).count()) + 1;
}

long CalendarDay(int y, unsigned m, unsigned d) { return CalendarDay(year{y} / month{m} / day{d}); }

TEST(Clock, DayNumbersCountFromTheFirstOfJanuaryOfYearOne) {
    EXPECT_EQ(win::EncodeDateTime(1, 1, 1, 0, 0, 0, 0), 1.0L);
    EXPECT_EQ(win::EncodeDateTime(1899, 12, 30, 0, 0, 0, 0), 693594.0L);
    struct Date {
        int y;
        unsigned m, d;
    };
    // The dates sit around leap day decisions: year 4 has one, 100 and 1900 do not, 400 and 2000
    // do.
    const Date dates[] = {{1, 12, 31},   {4, 3, 1},    {100, 3, 1},   {400, 2, 29},
                          {1600, 3, 1},  {1900, 3, 1}, {2000, 2, 29}, {2000, 3, 1},
                          {2026, 12, 22}, {9999, 12, 31}};
    for (const auto& t : dates) {
        SCOPED_TRACE(testing::Message() << t.y << '-' << t.m << '-' << t.d);
        const long double encoded =
            win::EncodeDateTime(t.y, static_cast<int>(t.m), static_cast<int>(t.d), 0, 0, 0, 0);
        EXPECT_EQ(encoded, static_cast<long double>(CalendarDay(t.y, t.m, t.d)));
    }
    // 22 December 2026: day 46378 after 30 December 1899 (day 693594).
    EXPECT_EQ(CalendarDay(2026, 12, 22), 693594 + 46378);
}

TEST(Clock, TheFractionCountsHundredthsOfTheDay) {
    const long double noon = win::EncodeDateTime(2026, 12, 22, 12, 0, 0, 0);
    EXPECT_EQ(noon, 739972.5L);
    // 23:59:59.99 is 86399 * 100 + 99 = 8639999 hundredths, one short of a full day.
    EXPECT_EQ(win::EncodeDateTime(2026, 12, 22, 23, 59, 59, 99),
              739972.0L + 8639999.0L / 8640000.0L);
    EXPECT_EQ(win::EncodeDateTime(2026, 12, 22, 0, 20, 0, 0), 739972.0L + 120000.0L / 8640000.0L);
    // Midnight follows the last hundredth of the day before.
    EXPECT_LT(win::EncodeDateTime(2026, 12, 31, 23, 59, 59, 99),
              win::EncodeDateTime(2027, 1, 1, 0, 0, 0, 0));
}

TEST(Clock, RefusesFieldsOutOfRange) {
    EXPECT_THROW(win::EncodeDateTime(2026, 2, 29, 0, 0, 0, 0), vcl::EConvertError);
    EXPECT_THROW(win::EncodeDateTime(1900, 2, 29, 0, 0, 0, 0), vcl::EConvertError);
    EXPECT_THROW(win::EncodeDateTime(2026, 13, 1, 0, 0, 0, 0), vcl::EConvertError);
    EXPECT_THROW(win::EncodeDateTime(0, 1, 1, 0, 0, 0, 0), vcl::EConvertError);
    EXPECT_THROW(win::EncodeDateTime(2026, 1, 1, 24, 0, 0, 0), vcl::EConvertError);
    EXPECT_THROW(win::EncodeDateTime(2026, 1, 1, 0, 0, 0, 100), vcl::EConvertError);
    EXPECT_NO_THROW(win::EncodeDateTime(2024, 2, 29, 0, 0, 0, 0));
}

TEST(Clock, NowFollowsTheInjectedClockUntilReset) {
    win::SetClock([] { return 739972.25L; });
    EXPECT_EQ(win::Now(), 739972.25L);
    win::ResetClock();

    // The system clock: today's local date, which lies within a day of the UTC date, and a time
    // of day in whole hundredths.
    const long utcDay = CalendarDay(floor<days>(system_clock::now()));
    const long double now = win::Now();
    // The local date may differ from the UTC date by one day, and the time of day adds less than
    // one more.
    EXPECT_LE(std::fabs(now - utcDay), 2.0L);
    const long double hundredths = (now - std::floor(now)) * 8640000.0L;
    EXPECT_NEAR(static_cast<double>(hundredths), std::round(static_cast<double>(hundredths)), 1e-3);
}

} // namespace
