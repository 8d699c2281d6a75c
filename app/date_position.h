#pragma once

#include <optional>

#include "calendar/julian_date.h"
#include "orbit/orbit_types.h"
#include "place/geocentric_place.h"

namespace cometpos {

// Days from perihelion passage to the requested instant, negative before it:
// the whole day counts are subtracted first, then the fractions applied.
float daysSincePerihelion(JulianDate requested, JulianDate perihelion);

// What one requested date's position is made from: the Sun's geocentric
// vector and the comet's heliocentric vector (both AU, equatorial frame of
// 1950.0), and the sky position they give.
struct DateGeometry {
  Vector3 sun;
  Vector3 comet;
  SkyPosition place;
};

// The comet's position for one requested date, or nothing when the date has
// no meaningful position: either date is beyond what the arithmetic holds
// (heldExactly), the orbit is out of range for the solver, q <= 0,
// the days since perihelion are not finite, or any figure of the orbit point
// or of the sky position is not finite. e and q (AU) as typed; tables and
// orientation as prepared once per run. The Sun is computed first, then the
// orbit, the heliocentric vector and the place. With solveHyperbolas, a
// hyperbola far from perihelion is solved by the hyperbolic Kepler equation.
std::optional<DateGeometry> geometryOnDate(const NearParabolicTables& tables,
                                           const OrientationVectors& orientation, float e, float q,
                                           JulianDate perihelion, JulianDate requested,
                                           bool solveHyperbolas = false);

// The sky position of geometryOnDate alone: what the dialogue reports.
std::optional<SkyPosition> positionOnDate(const NearParabolicTables& tables,
                                          const OrientationVectors& orientation, float e, float q,
                                          JulianDate perihelion, JulianDate requested,
                                          bool solveHyperbolas = false);

}  // namespace cometpos
