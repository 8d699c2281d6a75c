// The night of a comet and the comets of a night, as text for reading or
// CSV for programs, on one output channel.
#pragma once

#include <string>
#include <string_view>

#include "night/night.h"
#include "night/tonight.h"
#include "observer/site.h"
#include "text/channel.h"

namespace cometpos {

// How times are written.
struct NightTimes {
  // false: UT, "YYYY-MM-DD HH:MM"; true: the time zone of the TZ environment
  // variable through the C library (localtime_r), "YYYY-MM-DD HH:MM CEST".
  // Both to the nearest minute. The CSV's time columns stay UT.
  bool local = false;
};

// "2024-10-14 21:05" (UT) or "2024-10-14 23:05 CEST" (local): the instant's
// UT, rounded to the nearest minute.
std::string nightTimeText(const Instant& at, const NightTimes& times);

// "2024-10-14T21:05Z", rounded to the nearest minute.
std::string nightTimeCsv(const Instant& at);

// The site as a heading shows it: "35.0000° N, 106.0000° W, 1800 m", with
// the observatory's code and name when it has them.
std::string siteText(const Site& site);

// The night's report: the comet, the site and the night, the events in time
// order, what does not happen in words, and each window with its best moment
// (text); or the CSV header
//   event,time_ut,alt_deg,az_deg,elongation_deg,m1,moon_alt_deg,moon_illum,moon_sep_deg
// and one record an event that happens, in time order (RFC 4180, CR LF).
// dateText names the night ("2024-10-14"). False when the channel fails.
bool writeNightReport(Channel& out, const night::NightReport& report, std::string_view cometName, const Site& site,
                      std::string_view dateText, const NightTimes& times, bool csv);

// The comets of the night, one line each, by m1, with the IAU constellation
// of each one's place at its best moment (skydata/: Roman 1987); then (text)
// how many were left out for want of a magnitude, and how many were taken in
// two-body motion for an epoch far from the night (when any). CSV header
//   name,m1,window_start_ut,window_end_ut,best_ut,alt_deg,az_deg,elongation_deg,constellation,moon_sep_deg
// with the name a cell of text (csvTextCell: quoted, and a leading '=' taken as text).
bool writeTonightList(Channel& out, const night::TonightList& list, const night::NightSettings& night,
                      const night::TonightSettings& settings, const Site& site, std::string_view dateText,
                      const NightTimes& times, bool csv);

}  // namespace cometpos
