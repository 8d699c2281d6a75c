// Dates of the command line as people write them: ISO 8601 dates with or
// without the time of day, written short or in full, and the words "now",
// "today" and "tomorrow", read against a clock reading passed in.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "timescale/instant.h"

namespace cometpos {

// What the system clock said when the command line was read.
struct ClockReading {
  Instant now;                 // the instant: TT to the whole second, UT1 the clock's UTC (within 0.9 s)
  std::int64_t localDate = 0;  // the calendar date where the user is, days from 2000 January 1
};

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

// The forms parseDateText takes, as a message lists them.
extern const char* const kDateTextForms;

}  // namespace cometpos
