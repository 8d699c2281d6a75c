// Instants of the proleptic Gregorian calendar as a count of days, for
// tables of dates: ISO 8601 dates read and written, and a row's instant
// turned into the calendar date the dialogue would have had typed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/julian_date.h"
#include "timescale/instant.h"

namespace cometpos {

// Days from 2000 January 1, 0h (negative before it), proleptic Gregorian,
// astronomical year numbering.
std::int64_t daysFromCivil(std::int64_t year, int month, int day);

// The calendar date of a day count.
struct CivilDate {
  std::int64_t year;
  int month;  // 1..12
  int day;    // 1..31
};
CivilDate civilFromDays(std::int64_t days);

// "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM" (a sign may stand before the year) as
// days from 2000 January 1, 0h; nothing when it is not such a date of the
// calendar (month 1..12, a day of that month, hour 0..23, minute 0..59).
std::optional<double> parseIsoDate(std::string_view text);

// The instant (days from 2000 January 1, 0h) as the dialogue takes a date:
// year, month and the day of the month with its fraction, as floats.
CalendarDate calendarDateOf(double days);

// 1970 January 1, the Unix epoch, in days from 2000 January 1.
inline constexpr std::int64_t kUnixEpochDay = -10957;

// The instant, rounded to the minute, as "YYYY-MM-DD HH:MM" (separator ' ')
// or "YYYY-MM-DDTHH:MM" (separator 'T'); gives the length written (at most 24).
std::size_t formatIsoMinute(double days, char separator, char* text);

// The same rounded to the second, "YYYY-MM-DDTHH:MM:SS" (at most 27 long).
std::size_t formatIsoSecond(double days, char separator, char* text);

// A time zone's offset from UT (local time less UT, seconds; within two
// days) as ISO 8601 writes it after a time: "+11:00", "-03:30", "+00:00",
// with ":SS" when it has seconds ("+00:19:32").
std::string formatUtOffset(std::int64_t offsetSeconds);

// The date of the instant rounded to the minute, "YYYY-MM-DD" (a night's
// date, from a whole day count).
std::string formatIsoDate(double days);

// A day of the calendar: its 0h as days from 2000 January 1, a whole number,
// on no time scale (a night's date, the evening that begins the night);
// whole days added or taken away keep it a day.
struct CalendarClock;
using CivilDay = ClockDays<CalendarClock>;

// A date and time on a local zone's clock: days from 2000 January 1, 0h
// local time (the zone's offset from UT not taken away).
struct LocalClock;
using LocalDays = ClockDays<LocalClock>;

// The day as "YYYY-MM-DD".
inline std::string formatIsoDate(CivilDay day) { return formatIsoDate(day.days); }

// The bare day counts above are the calendar's own: days from 2000 January
// 1, 0h of whatever clock the caller counts in (a local zone's, a day of the
// calendar). A date on a time scale comes as its day count (TtDays, UtDays)
// or as an instant and the scale it is written on; either is written as that
// scale's clock reads it, the same text as the bare count's.
template <TimeScale Scale>
CalendarDate calendarDateOf(DayCount<Scale> at) {
  return calendarDateOf(at.days);
}
template <TimeScale Scale>
std::size_t formatIsoMinute(DayCount<Scale> at, char separator, char* text) {
  return formatIsoMinute(at.days, separator, text);
}
template <TimeScale Scale>
std::size_t formatIsoSecond(DayCount<Scale> at, char separator, char* text) {
  return formatIsoSecond(at.days, separator, text);
}
template <TimeScale Scale>
std::string formatIsoDate(DayCount<Scale> at) {
  return formatIsoDate(at.days);
}
inline std::size_t formatIsoMinute(const Instant& at, TimeScale scale, char separator, char* text) {
  return formatIsoMinute(daysOn(at, scale), separator, text);
}
inline std::size_t formatIsoSecond(const Instant& at, TimeScale scale, char separator, char* text) {
  return formatIsoSecond(daysOn(at, scale), separator, text);
}

}  // namespace cometpos
