#include "app/date_position.h"

#include <cmath>

#include "orbit/orbit_solver.h"
#include "orbit/orientation.h"
#include "sun/sun_vector.h"

namespace cometpos {

float daysSincePerihelion(JulianDate requested, JulianDate perihelion) {
  return ((requested.whole - perihelion.whole) - perihelion.fraction) + requested.fraction;
}

std::optional<SkyPosition> positionOnDate(const NearParabolicTables& tables,
                                          const OrientationVectors& orientation, float e, float q,
                                          JulianDate perihelion, JulianDate requested,
                                          bool solveHyperbolas) {
  const Vector3 sun = sunVector(sunArguments(requested));
  const float t = daysSincePerihelion(requested, perihelion);
  if (!(q > 0.0f) || !std::isfinite(t)) return std::nullopt;

  const std::optional<OrbitPoint> point = solveOrbit(e, q, t, tables, solveHyperbolas);
  if (!point || !std::isfinite(point->trueAnomaly) || !std::isfinite(point->radius)) {
    return std::nullopt;
  }
  const Vector3 comet = heliocentricVector(orientation, *point);
  const SkyPosition place = geocentricPlace(sun, comet, point->radius);
  if (!std::isfinite(place.rightAscension) || !std::isfinite(place.declination) ||
      !std::isfinite(place.earthDistance) || !std::isfinite(place.sunDistance)) {
    return std::nullopt;
  }
  return place;
}

}  // namespace cometpos
