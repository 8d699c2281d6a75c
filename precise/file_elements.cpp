#include "precise/file_elements.h"

#include <cmath>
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
  el.perihelionTt = {kDayZeroJd + static_cast<double>(first), value(orbit.perihelionDay) - 1.0};
  return el;
}

PreciseComet preciseComet(const CometRecord& comet) {
  return {preciseElements(comet), widened(comet.absoluteMagnitude), widened(comet.slope)};
}

}  // namespace cometpos::precise
