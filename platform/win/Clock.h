#pragma once
// The local date and time as the platform counts it: a real number of days, 1 January of year 1
// (proleptic Gregorian) being day 1, plus the elapsed fraction of the day. The system gives the
// time of day in hundredths of a second, so the fraction is hundredths / 8640000.
#include <functional>

namespace win {

// The current local date and time; from the clock set by SetClock while one is set.
long double Now();

// Tests replace the system clock with their own.
void SetClock(std::function<long double()> clock);
void ResetClock();

// The value Now() gives at that local date and time. Throws base::EConvertError when a field is
// outside its range (month 1..12, day within the month, hour 0..23, minute and second 0..59,
// hundredths 0..99, year 1..9999).
long double EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                           int hundredths);

} // namespace win
