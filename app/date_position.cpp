/*
 * Turns a comet's orbit and two dates into a sky position by finding the Sun's vector and the
 * orbit point separately and then joining them into one geocentric place. A stage that gives no
 * usable figure ends the work with nullopt, so a geometry that is returned has a finite place.
 * positionOnDate takes the same path and keeps only the place.
 */
#include "app/date_position.h"

#include <cmath>

#include "orbit/orbit_solver.h"
#include "orbit/orientation.h"
#include "sun/sun_vector.h"

namespace cometpos {

float daysSincePerihelion(JulianDate requested, JulianDate perihelion) {
  // A float near 2,400,000 moves in steps of 0.25, so a fraction joined to a whole day count first
  // could be rounded away.
  return ((requested.whole - perihelion.whole) - perihelion.fraction) + requested.fraction;
}

std::optional<DateGeometry> geometryOnDate(const NearParabolicTables& tables,
                                           const OrientationVectors& orientation, float e, float q,
                                           JulianDate perihelion, JulianDate requested,
                                           bool solveHyperbolas) {
  if (!heldExactly(perihelion) || !heldExactly(requested)) return std::nullopt;
  DateGeometry geometry;
  geometry.sun = sunVector(sunArguments(requested));
  const float t = daysSincePerihelion(requested, perihelion);
  // Written as a negated comparison so that a NaN q is refused together with zero and negative
  // ones.
  if (!(q > 0.0f) || !std::isfinite(t)) return std::nullopt;

  const std::optional<OrbitPoint> point = solveOrbit(e, q, t, tables, solveHyperbolas);
  if (!point || !std::isfinite(point->trueAnomaly) || !std::isfinite(point->radius)) {
    return std::nullopt;
  }
  geometry.comet = heliocentricVector(orientation, *point);
  const SkyPosition& place = geometry.place = geocentricPlace(geometry.sun, geometry.comet, point->radius);
  if (!std::isfinite(place.rightAscension) || !std::isfinite(place.declination) ||
      !std::isfinite(place.earthDistance) || !std::isfinite(place.sunDistance)) {
    return std::nullopt;
  }
  return geometry;
}

std::optional<SkyPosition> positionOnDate(const NearParabolicTables& tables,
                                          const OrientationVectors& orientation, float e, float q,
                                          JulianDate perihelion, JulianDate requested,
                                          bool solveHyperbolas) {
  const std::optional<DateGeometry> geometry =
      geometryOnDate(tables, orientation, e, q, perihelion, requested, solveHyperbolas);
  if (!geometry) return std::nullopt;
  return geometry->place;
}

}  // namespace cometpos
