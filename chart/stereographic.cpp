/*
 * Maps sky positions to a plane around a chosen centre and back, in radians, with no state kept
 * between calls.
 */
#include "chart/stereographic.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cometpos::chart {

std::optional<PlanePoint> projectStereographic(const StereographicCentre& centre, double raRad, double decRad) {
  const double dra = raRad - centre.raRad;
  const double sd0 = std::sin(centre.decRad), cd0 = std::cos(centre.decRad);
  const double sd = std::sin(decRad), cd = std::cos(decRad), cda = std::cos(dra);
  const double d = 1.0 + sd0 * sd + cd0 * cd * cda;
  if (!(d >= 1e-6)) return std::nullopt;  // also refuses NaN
  return PlanePoint{2.0 * cd * std::sin(dra) / d, 2.0 * (cd0 * sd - sd0 * cd * cda) / d};
}

SphericalPlace unprojectStereographic(const StereographicCentre& centre, PlanePoint p) {
  const double rho = std::hypot(p.x, p.y);
  const double twoPi = 2.0 * std::numbers::pi;
  double ra = centre.raRad, dec = centre.decRad;
  // At the centre itself rho is 0 and the division below would fail, so the centre is returned.
  if (rho > 0) {
    const double c = 2.0 * std::atan(rho / 2.0);
    const double sc = std::sin(c), cc = std::cos(c);
    const double sd0 = std::sin(centre.decRad), cd0 = std::cos(centre.decRad);
    // Rounding can push the sine just past 1, where asin gives NaN.
    dec = std::asin(std::clamp(cc * sd0 + p.y * sc * cd0 / rho, -1.0, 1.0));
    ra = centre.raRad + std::atan2(p.x * sc, rho * cd0 * cc - p.y * sd0 * sc);
  }
  ra = std::fmod(ra, twoPi);
  if (ra < 0) ra += twoPi;
  // Adding a full turn to a tiny negative angle can round to exactly 2 pi, which the range
  // excludes.
  if (ra >= twoPi) ra = 0;
  return {ra, dec};
}

}  // namespace cometpos::chart
