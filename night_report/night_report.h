// The night of a comet and the comets of a night, a comet's nights one after
// another and the comets of a range of nights, as text for reading or CSV
// for programs, on one output channel.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "night/night.h"
#include "night/plan.h"
#include "night/sun_and_moon.h"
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
  std::string zoneName = {};  // the local zone as the header names it ("Australia/Sydney"); empty: TZ's
};

// The header's words on the times: "UT", or "local, Australia/Sydney (AEDT,
// UT+11:00 at WHEN)" with the zone's abbreviation and offset at the UT day
// count `at`, which `when` names ("the night's start").
std::string timesText(const NightTimes& times, UtDays at, std::string_view when);

// "2024-10-14 21:05" (UT) or "2024-10-14 23:05 CEST" (local): the instant's
// UT, rounded to the nearest minute.
std::string nightTimeText(const Instant& at, const NightTimes& times);

// A whole hour of the local clock (TZ, as nightTimeText reads it): its UT
// and "21:00".
struct LocalHour {
  UtDays at;
  std::string label;
};

// The whole hours of the local clock from `from` to `to` (at most 40 days
// apart), and in `zones` the zone's abbreviations met on the way ("CEST",
// or "CEST/CET" across a change), shown as text.
std::vector<LocalHour> localHours(UtDays from, UtDays to, std::string& zones);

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
// dateText names the night ("2024-10-14"); `note`, when not empty, is the
// text header's lines after the comet's name, newlines between them (the
// law of m1, the dates' gap from the elements' epoch). False when the
// channel fails.
bool writeNightReport(Channel& out, const night::NightReport& report, std::string_view cometName, const Site& site,
                      std::string_view dateText, const NightTimes& times, bool csv, std::string_view note = {});

// A limit as the command line gave it: the shortest decimal that reads
// back to the value ("12.05", "-12", "10"), no exponent.
std::string limitText(double value);

// The comets of the night, one line each, by m1, with the IAU constellation
// of each one's place at its best moment (skydata/: Roman 1987). The text's
// header gives the limits as given, the night's dark stretch and the Moon's
// lit fraction, rising and setting (summary); an empty list says why (the
// Sun never low enough, the comets with windows that are too faint or too
// short); then how many were left out for want of a magnitude, and how many
// were taken in two-body motion for an epoch far from the night, when any
// were. CSV header
//   name,m1,window_start_ut,window_end_ut,best_ut,alt_deg,az_deg,elongation_deg,constellation,moon_sep_deg
// with the name a cell of text (csvTextCell: quoted, and a leading '=' taken as text).
//
// With `fitted` (--magnitude fit: one flag a comet of the list searched,
// true where its m1 is the law fitted to observations), a fitted m1 is
// marked '*' in the text, which ends with a line saying how many were
// fitted and on what (`fittedNote`), and the CSV has a last column
// m1_source (fit or file).
struct FittedMarks {
  std::vector<bool> fitted;
  std::string note;
};
bool writeTonightList(Channel& out, const night::TonightList& list, const night::NightSummary& summary,
                      const NightSettings& night, const TonightSettings& settings, const Site& site,
                      std::string_view dateText, const NightTimes& times, bool csv,
                      const FittedMarks* marks = nullptr);

// A comet's nights, one line each: the night's date, its dark stretch, the
// longest window and its length, the best moment with the comet's altitude,
// azimuth, elongation and m1 and the Moon's altitude, lit fraction and
// distance then, and the window's minutes without the Moon; a night without
// a window says why in words (text). CSV header
//   night,dark_start_ut,dark_end_ut,window_start_ut,window_end_ut,window_min,best_ut,alt_deg,az_deg,
//   elongation_deg,m1,moon_alt_deg,moon_illum,moon_sep_deg,moonless_min
// (one line), the fields of what a night does not have empty, times in UT;
// `note` as for writeNightReport.
bool writeNightRecords(Channel& out, const std::vector<night::NightRecord>& records, std::string_view cometName,
                       const NightSettings& settings, const Site& site, const NightTimes& times, bool csv,
                       std::string_view note = {});

// The comets seen on any night of a range, one line each, by the brightest
// m1 of their nights: that m1 and its night, the first and last night it can
// be seen, how many nights, the best night (its longest window) with that
// window's length, best moment and altitude, the most minutes of a window
// without the Moon, and the constellation then; an empty list says why;
// then (text) the comets left out and those taken in two-body motion, as
// the night's list says them. CSV header
//   name,brightest_m1,brightest_night,first_night,last_night,nights,best_night,window_start_ut,window_end_ut,
//   window_min,best_ut,best_m1,alt_deg,moonless_min,constellation
// (one line).
// With `marks`, as the night's list.
bool writeRangeList(Channel& out, const night::RangeList& list, const NightSettings& night,
                    const TonightSettings& settings, const Site& site, const NightTimes& times, bool csv,
                    const FittedMarks* marks = nullptr);

}  // namespace cometpos
