/*
 * Turns a comet record's text into double-precision elements and an osculation epoch, and measures
 * how far a span of dates lies from that epoch. Unreadable orbit text travels on as NaN, which
 * makes prepareOrbit return an invalid orbit, while a missing magnitude or epoch travels as an
 * empty optional.
 */
#include "precise/file_elements.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <limits>

#include "calendar/civil_date.h"
#include "text/number_parse.h"
#include "timescale/instant.h"

namespace cometpos::precise {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::optional<double> widened(const std::optional<float>& value) {
  if (!value) return std::nullopt;
  return static_cast<double>(*value);
}

}  // namespace

EclipticJ2000Elements preciseElements(const CometRecord& comet) {
  const MpcOrbitFields& orbit = comet.orbit;
  const auto value = [](const std::string& text) { return parseDecimal(text).value_or(kNaN); };
  EclipticJ2000Elements el;
  el.q = value(orbit.perihelionDistance);
  el.e = value(orbit.eccentricity);
  el.argPerihelionDeg = value(orbit.argOfPerihelion);
  el.ascendingNodeDeg = value(orbit.ascendingNode);
  el.inclinationDeg = value(orbit.inclination);
  // Text without a number becomes NaN, which is unequal to its own trunc, so the test below
  // catches it before the casts to integers.
  const float year = parseNumber(orbit.perihelionYear).value_or(std::numeric_limits<float>::quiet_NaN());
  const float month = parseNumber(orbit.perihelionMonth).value_or(std::numeric_limits<float>::quiet_NaN());
  // Whole numbers, and within what the day count takes (a line's are).
  if (year != std::trunc(year) || month != std::trunc(month) || !(std::fabs(year) <= 1e6f) ||
      !(month >= 1.0f && month <= 12.0f)) {
    el.q = kNaN;
    return el;
  }
  // Julian date of the month's first day, 0h.
  const std::int64_t first = daysFromCivil(static_cast<std::int64_t>(year), static_cast<int>(month), 1);
  // Day 1.0 is 0h on the first, hence the less one: "14.25" gives 13.25. The fraction stays out of
  // the large day count, keeping its precision.
  el.perihelionTt = {kDayZeroJd + static_cast<double>(first), value(orbit.perihelionDay) - 1.0};
  return el;
}

std::optional<TwoPartJd> osculationEpochTt(const CometRecord& comet) {
  const std::string& text = comet.epoch;
  if (text.size() != 8) return std::nullopt;
  int digits[8];
  for (std::size_t i = 0; i < 8; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    digits[i] = text[i] - '0';
  }
  const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
  const int month = digits[4] * 10 + digits[5];
  const int day = digits[6] * 10 + digits[7];
  // Only the day's lower bound is tested here; the month's length is left to the round trip
  // through civilFromDays.
  if (month < 1 || month > 12 || day < 1) return std::nullopt;
  const std::int64_t days = daysFromCivil(year, month, day);
  // A day beyond the month's end is no date.
  if (civilFromDays(days).day != day) return std::nullopt;
  return TwoPartJd{kDayZeroJd + static_cast<double>(days), 0.0};
}

PreciseComet preciseComet(const CometRecord& comet) {
  return {preciseElements(comet), widened(comet.absoluteMagnitude), widened(comet.slope), osculationEpochTt(comet)};
}

std::optional<double> farFromEpochDays(const std::optional<TwoPartJd>& epochTt, TtDays first, TtDays last) {
  if (!epochTt) return std::nullopt;
  const TtDays epoch(daysFromDayZero(*epochTt));
  // The farthest date is at one end of the span: with the epoch at day 1000, days 900 to 1500 give
  // max(100, 500) = 500.
  const double gap = std::max(std::fabs(first - epoch), std::fabs(last - epoch));
  // Written as a negation so that a NaN gap gives none, as does a gap of exactly
  // kFarFromEpochDays.
  if (!(gap > kFarFromEpochDays)) return std::nullopt;
  return gap;
}

std::string farFromEpochText(double days, std::string_view epoch) {
  char years[32];
  // 1168.8 days print as 3.2; snprintf cuts longer text to fit the buffer.
  std::snprintf(years, sizeof years, "%.1f", days / 365.25);
  return "dates up to " + std::string(years) + " years from the elements' epoch " + std::string(epoch) +
         ": the place's error grows with the gap";
}

}  // namespace cometpos::precise
