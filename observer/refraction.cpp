/*
 * Evaluates two empirical fits in altitude, one for refraction and one for airmass, converting
 * radians to degrees first.
 */
#include "observer/refraction.h"

#include <cmath>

namespace cometpos {
namespace {
constexpr double kDegree = 3.14159265358979323846 / 180.0;
constexpr double kArcminute = kDegree / 60.0;
}  // namespace

double refractionRad(double geometricAltitudeRad) {
  const double h = geometricAltitudeRad / kDegree;
  // The negated test also sends NaN to 0. At h = 0 the formula gives 1.02 / tan(2.016°) = 29.0'.
  if (!(h >= -1.0)) return 0.0;
  const double r = 1.02 * kArcminute / std::tan((h + 10.3 / (h + 5.11)) * kDegree);
  return r > 0.0 ? r : 0.0;
}

std::optional<double> airmass(double apparentAltitudeRad) {
  if (!(apparentAltitudeRad >= 0.0)) return std::nullopt;
  const double h = apparentAltitudeRad / kDegree;
  return 1.0 / (std::sin(apparentAltitudeRad) + 0.50572 * std::pow(h + 6.07995, -1.6364));
}

}  // namespace cometpos
