/*
 * Reads the local time as a day count with a fraction; Now prefers an injected clock, and
 * SystemNow feeds the broken-down system time through EncodeDateTime, so both follow one formula.
 */
#include "platform/win/Clock.h"

#include <ctime>

#include "platform/base/Exceptions.h"

namespace win {
namespace {

// An empty function means no clock is injected, so SetClock with an empty one acts like
// ResetClock.
std::function<long double()>& InjectedClock() {
    static std::function<long double()> clock;
    return clock;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

long double SystemNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                          local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec, // leap second
                          static_cast<int>(now.tv_nsec / 10'000'000));
}

} // namespace

long double Now() {
    const auto& clock = InjectedClock();
    return clock ? clock() : SystemNow();
}

void SetClock(std::function<long double()> clock) { InjectedClock() = std::move(clock); }

void ResetClock() { InjectedClock() = nullptr; }

long double EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                           int hundredths) {
    // The month is tested before the day because DaysInMonth indexes its table with month - 1.
    const bool valid = year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
                       day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 &&
                       minute >= 0 && minute <= 59 && second >= 0 && second <= 59 &&
                       hundredths >= 0 && hundredths <= 99;
    if (!valid) throw base::EConvertError("Invalid argument to date encode");

    // Leap days of the earlier years are added by the Gregorian rule. For 1 March 2000: 1999 * 365
    // + 499 - 19 + 4 = 730119, plus 31 + 29 for the earlier months, plus 1, gives day 730180.
    const long before = year - 1; // whole years before this one
    long days = before * 365 + before / 4 - before / 100 + before / 400;
    for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
    days += day;
    // Noon is 4320000 hundredths, a fraction of 0.5.
    const long ticks = ((hour * 60L + minute) * 60L + second) * 100L + hundredths;
    return static_cast<long double>(days) + static_cast<long double>(ticks) / 8'640'000.0L;
}

} // namespace win
