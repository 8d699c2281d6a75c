// Dates of the command line as people write them: ISO 8601 dates with or
// without the time of day, written short or in full, and the words "now",
// "today" and "tomorrow", read against a clock reading passed in.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/civil_date.h"
#include "timescale/instant.h"

namespace cometpos {

// What the system clock said when the command line was read.
struct ClockReading {
  Instant now;                 // the instant: TT to the whole second, UT1 the clock's UTC (within 0.9 s)
  std::int64_t localDate = 0;  // the calendar date where the user is, days from 2000 January 1
};

// The clock as the command line asks it, only when a date is one of its
// words: `localDate` false for "now" (the instant), true for "today" and
// "tomorrow" (the local calendar date too, which needs the time zone). The
// reading, or nothing and one line in `problem` saying why there is none
// (a TZ that names no zone the system can load).
using ClockSource = std::function<std::optional<ClockReading>(bool localDate, std::string& problem)>;

// A time zone asked for by name (an IANA name such as Australia/Sydney, or a
// POSIX rule), and where it was asked: "--tz" or "COMETPOS_TZ". An empty
// name is the zone of the environment's TZ.
struct TimeZoneName {
  std::string name;
  std::string source;
};

// The local time zone as the command line asks it, for dates typed in local
// time: the UT day count of a local date and time in `zone`; nothing, with
// one line in `problem` saying why, when it cannot be had (a zone that the
// system cannot load).
using LocalTimeSource =
    std::function<std::optional<UtDays>(LocalDays local, const TimeZoneName& zone, std::string& problem)>;

// The reading of `clock` that parseDateText needs for `text`: the clock is
// asked only when the text is "now", "today" or "tomorrow" (any case); for
// any other text a reading of zeros. Nothing when the clock gives none,
// with its `problem`.
std::optional<ClockReading> clockReadingFor(std::string_view text, const ClockSource& clock, std::string& problem);

// A date as days from 2000 January 1, 0h on the scale the text is read on
// (TT for a table, UT for a site's), proleptic Gregorian:
//   YYYY-MM-DD or YYYY-M-D (a sign may stand before the four-digit year),
//   then optionally T (or t, or one blank) and H:MM or HH:MM, optionally :SS;
//   "now" (the clock's instant on that scale), "today" and "tomorrow" (0h of
//   the local calendar date and of the day after), in any case.
// Nothing when the text is no such date of the calendar (month 1..12, a day
// of that month, hour 0..23, minute and second 0..59).
std::optional<double> parseDateText(std::string_view text, const ClockReading& clock,
                                    TimeScale scale = TimeScale::tt);

// The text is the word (written in lower-case letters), its letters in any
// case: "Now" is "now".
bool isWordInAnyCase(std::string_view text, std::string_view word);

// The forms parseDateText takes, as a message lists them.
extern const char* const kDateTextForms;

}  // namespace cometpos
