// The time scale of a clock: UTC, turned to TT with the leap seconds.
#pragma once

#include "timescale/instant.h"

namespace cometpos {

// The instant a clock's UTC reading stands for: the UTC calendar date
// (proleptic Gregorian, year from -4799 on) and the second of the day
// (0 <= secondOfDay < 86401, a leap second included). TT = UTC + ΔAT +
// 32.184 s, ΔAT the leap seconds of ERFA's eraDat (37 s, the value since
// 2017, when ERFA does not know the date), rounded to the nearest whole
// second of TT so that a table from the clock's instant runs in whole
// seconds; UT1 is taken as the UTC itself (|UT1 - UTC| < 0.9 s). Both parts
// are {kDayZeroJd, days}.
Instant instantOfClockUtc(int year, int month, int day, double secondOfDay);

}  // namespace cometpos
