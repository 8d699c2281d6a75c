#pragma once

namespace cometpos {

// A calendar date as typed: proleptic Gregorian, astronomical year numbering
// (year 0 precedes year 1), day of the month counted from midnight and
// possibly fractional (9.25 is the 9th at 6 h).
struct CalendarDate {
  float year = 0.0f;
  float month = 0.0f;
  float day = 0.0f;
};

// A Julian date kept as two parts that are never added into one number:
// whole    the Julian day number of the noon that began the Julian day (a whole number)
// fraction the part of a day since that noon, 0 <= fraction < 1
struct JulianDate {
  float whole = 0.0f;
  float fraction = 0.0f;
};

// Julian date of a proleptic Gregorian calendar date (year, month, day as
// typed; day from midnight), by the closed integer formula of Van Flandern
// and Pulkkinen (ApJS 41, 391, 1979): 367 Y less the leap days of the
// 1.75-day scheme, the Gregorian century correction and 275 M / 9, each
// truncated. Single precision throughout; whole is exact for
// whole years -45714..41221, months 1..12 and days 0..<32. No value is refused:
// fractional years and months and months outside 1..12 go through the same steps.
JulianDate toJulianDate(float year, float month, float day);

// True when the arithmetic holds the Julian date: both parts finite and
// |whole| <= 2^24, up to which every whole day number is exact in single
// precision (about the years -50,600 to +41,200). A date beyond has no place.
bool heldExactly(JulianDate date);

}  // namespace cometpos
