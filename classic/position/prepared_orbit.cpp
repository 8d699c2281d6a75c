/*
 * Joins the steps of the classic computation into one path from elements to figures. What does not
 * depend on the date is prepared first, and each date then reads that orbit without changing it. A
 * date passes through the Sun's vector, the orbit solver, the heliocentric vector and the sky
 * position, and a failure at one of these checks ends it with no result.
 */
#include "classic/position/prepared_orbit.h"

#include <cmath>

#include "classic/orbit/equinox.h"
#include "classic/orbit/near_parabolic.h"
#include "classic/orbit/orbit_solver.h"
#include "classic/orbit/orientation.h"
#include "classic/place/elongation_magnitude.h"
#include "classic/sun/sun_vector.h"

namespace cometpos {

ClassicOrbit prepareClassicOrbit(const CometElements& elements, HyperbolaPolicy hyperbolas) {
  ClassicOrbit orbit;
  orbit.tables = loadNearParabolicTables();
  float obliquity = 0.0f;
  // The Sun's vector is in the frame of 1950.0 and is added to the comet's, so angles of J2000.0
  // must be turned back before the axes are made.
  orbit.axesEquatorial1950 = orientationVectors(
      elements.equinox == Equinox::J2000 ? toEquinox1950(elements) : elements, obliquity);
  orbit.eccentricity = elements.eccentricity;
  orbit.perihelionDistance = elements.perihelionDistance;
  orbit.perihelion = elements.perihelionDate;
  orbit.hyperbolas = hyperbolas;
  return orbit;
}

float daysSincePerihelion(JulianDate requested, JulianDate perihelion) {
  // Near 2.4 million a float steps by a quarter of a day, so a fraction added to a whole day count
  // would be lost. For 2460000 + 0.5 and 2459990 + 0.25 this gives 10 - 0.25 + 0.5 = 10.25.
  return ((requested.whole - perihelion.whole) - perihelion.fraction) + requested.fraction;
}

std::optional<DateGeometry> geometryAt(const ClassicOrbit& orbit, JulianDate requested) {
  if (!heldExactly(orbit.perihelion) || !heldExactly(requested)) return std::nullopt;
  DateGeometry geometry;
  geometry.sunFromEarthEquatorial1950 = sunVector(sunArguments(requested));
  const float t = daysSincePerihelion(requested, orbit.perihelion);
  const float q = orbit.perihelionDistance;
  // Written as a negated comparison so that a NaN distance is refused too.
  if (!(q > 0.0f) || !std::isfinite(t)) return std::nullopt;

  const std::optional<OrbitPoint> point = solveOrbit(orbit.eccentricity, q, t, orbit.tables,
                                                     orbit.hyperbolas == HyperbolaPolicy::Solve);
  if (!point || !std::isfinite(point->trueAnomaly) || !std::isfinite(point->radius)) {
    return std::nullopt;
  }
  geometry.cometFromSunEquatorial1950 = heliocentricVector(orbit.axesEquatorial1950, *point);
  const SkyPosition& place = geometry.place = geocentricPlace(
      geometry.sunFromEarthEquatorial1950, geometry.cometFromSunEquatorial1950, point->radius);
  if (!std::isfinite(place.rightAscension) || !std::isfinite(place.declination) ||
      !std::isfinite(place.earthDistance) || !std::isfinite(place.sunDistance)) {
    return std::nullopt;
  }
  return geometry;
}

std::optional<DateFigures> dateFiguresAt(const ClassicOrbit& orbit, JulianDate requested,
                                         std::optional<float> absoluteMagnitude, std::optional<float> slope) {
  const std::optional<DateGeometry> g = geometryAt(orbit, requested);
  if (!g) return std::nullopt;
  DateFigures figures{g->place, elongation(g->sunFromEarthEquatorial1950, g->cometFromSunEquatorial1950),
                      std::nullopt};
  if (absoluteMagnitude && slope) {
    const float m1 = classicTotalMagnitude(*absoluteMagnitude, *slope, g->place.earthDistance, g->place.sunDistance);
    // A magnitude that is not finite is left out, and the date keeps its place and elongation.
    if (std::isfinite(m1)) figures.magnitude = m1;
  }
  return figures;
}

}  // namespace cometpos
