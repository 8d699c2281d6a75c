// The classic single-precision place of a comet: what is made once per comet,
// and the geometry of one requested date.
#pragma once

#include <optional>

#include "calendar/julian_date.h"
#include "classic/orbit/orbit_types.h"
#include "classic/place/geocentric_place.h"
#include "core/vector3.h"

namespace cometpos {

// A comet ready for its dates, made once: the series' coefficients, the
// orbit's axes in the equatorial frame of 1950.0 (angles of J2000.0 turned
// to 1950.0 first), e, q (AU), the time of perihelion and the hyperbola
// policy.
struct ClassicOrbit {
  NearParabolicTables tables;
  OrientationVectors axesEquatorial1950;
  float eccentricity = 0.0f;
  float perihelionDistance = 0.0f;
  JulianDate perihelion;
  HyperbolaPolicy hyperbolas = HyperbolaPolicy::OutOfRange;
};

// Prepares the comet of the elements (angles of either equinox).
ClassicOrbit prepareClassicOrbit(const CometElements& elements, HyperbolaPolicy hyperbolas);

// Days from perihelion passage to the requested instant, negative before it:
// the whole day counts are subtracted first, then the fractions applied.
float daysSincePerihelion(JulianDate requested, JulianDate perihelion);

// What one requested date's place is made from, and the place.
struct DateGeometry {
  Vector3 sunFromEarthEquatorial1950;   // the Sun's geocentric vector, AU
  Vector3 cometFromSunEquatorial1950;   // the comet's heliocentric vector, AU
  SkyPosition place;                    // mean equator and equinox of J2000.0
};

// The comet's geometry at the requested date (taken as TT, no time-scale
// correction), or nothing when the date has no meaningful place: either
// date is beyond what the arithmetic holds (heldExactly), q <= 0, the days
// since perihelion are not finite, the orbit is out of range for the solver
// (or for the hyperbola policy), or any figure of the orbit point or of the
// place is not finite. The Sun is computed first, then the orbit, the
// heliocentric vector and the place, all in single precision.
//
// Accuracy against two-body motion, the IAU 1976 precession and eraEpv00
// (1900-2100): 0.25' median, within 0.00035 AU across the line of sight;
// see README, Accuracy.
std::optional<DateGeometry> geometryAt(const ClassicOrbit& orbit, JulianDate requested);

// What a classic table's row shows of a date that has a place.
struct DateFigures {
  SkyPosition place;               // geometryAt's
  float elongation;                // from the Sun, degrees (classic/place/elongation_magnitude.h)
  std::optional<float> magnitude;  // m1, when H and n are given and it is finite
};

// The figures of the requested date: geometryAt, then the elongation of its
// Sun's and comet's vectors and, with H and n, classicTotalMagnitude of its
// distances, all in single precision; nothing when the date has no place.
std::optional<DateFigures> dateFiguresAt(const ClassicOrbit& orbit, JulianDate requested,
                                         std::optional<float> absoluteMagnitude, std::optional<float> slope);

}  // namespace cometpos
