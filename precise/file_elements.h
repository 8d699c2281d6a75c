// A comet of the element file as the double-precision engines take it: the
// orbit's fields of its line (catalog/mpc_line.h) read in double, and its
// magnitude parameters widened to double.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "catalog/mpc_line.h"
#include "precise/orbit.h"
#include "timescale/instant.h"

namespace cometpos::precise {

// The elements, angles of the ecliptic and equinox J2000.0: q, e, omega,
// Omega and i each the nearest double to its text (parseDecimal), the time
// of perihelion a two-part TT Julian date, the Julian date of the month's
// first day at 0h and the day's text read in double less one. The year and
// the month are read as the classic figures read them (the nearest float);
// one that is not a whole number (no real line has one), or a field that
// holds no number (a record made otherwise than by parseMpcLine), leaves q
// NaN, an orbit prepareOrbit refuses.
EclipticJ2000Elements preciseElements(const CometRecord& comet);

// The osculation epoch of the line's elements, "YYYYMMDD" (columns 82-89),
// as a TT Julian date at 0h; none when the field is blank or is not eight
// digits of a calendar date (proleptic Gregorian).
std::optional<TwoPartJd> osculationEpochTt(const CometRecord& comet);

// How far dates may lie from the elements' epoch before the program says
// so: a year. Two-body motion drifts from the real path as the gap grows,
// and an integration under the planets from the file's elements is only as
// good as their fit, which holds near the epoch.
inline constexpr double kFarFromEpochDays = 365.25;

// The farthest the TT dates first to last lie from the epoch, days, when
// that is more than kFarFromEpochDays; none when they are nearer or there
// is no epoch.
std::optional<double> farFromEpochDays(const std::optional<TwoPartJd>& epochTt, TtDays first, TtDays last);

// The words on it, for a header and standard error: "dates up to 3.2 years
// from the elements' epoch 20240907: the place's error grows with the gap"
// (`epoch` as the line writes it, shown as it is given).
std::string farFromEpochText(double days, std::string_view epoch);

// The comet: its elements, its H and n, the file's floats widened to
// double exactly (the one place they are), and the elements' epoch.
struct PreciseComet {
  EclipticJ2000Elements elements;
  std::optional<double> absoluteMagnitude;  // H; none when the file gives none
  std::optional<double> slope;              // n of 2.5 n log10 r
  std::optional<TwoPartJd> epochTt = std::nullopt;  // osculationEpochTt; none: the line gives none
};

PreciseComet preciseComet(const CometRecord& comet);

}  // namespace cometpos::precise
