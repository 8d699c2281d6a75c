// Two-body motion of a comet about the Sun in double precision, for every
// eccentricity: elliptic, parabolic and hyperbolic orbits alike.
#pragma once

#include <optional>

#include "timescale/instant.h"

namespace cometpos::precise {

// The Gaussian gravitational constant k (AU^(3/2) day^-1, the Sun's mass
// unit): the comet's mass and the planets' perturbations are neglected.
inline constexpr double kGaussianConstant = 0.01720209895;

// A comet's orbital elements as the Minor Planet Center publishes them.
// Angles are referred to the ecliptic and mean equinox of J2000.0.
struct EclipticJ2000Elements {
  TwoPartJd perihelionTt;        // time of perihelion passage, TT Julian date
  double q = 0.0;                // perihelion distance, AU (> 0)
  double e = 0.0;                // eccentricity (>= 0)
  double argPerihelionDeg = 0.0; // argument of perihelion omega, degrees
  double ascendingNodeDeg = 0.0; // longitude of the ascending node Omega, degrees
  double inclinationDeg = 0.0;   // inclination i, degrees
};

// An orbit made ready for fast evaluation at many dates.
struct PreparedOrbit {
  bool valid = false;             // false when the elements are non-finite or out of range
  TwoPartJd perihelionTt;         // TT Julian date of perihelion
  double q = 0.0;                 // perihelion distance, AU
  double e = 0.0;                 // eccentricity
  // Unit vectors to perihelion (P) and 90 degrees ahead of it in the orbit
  // plane (Q), on the mean equator and equinox J2000.0.
  double pJ2000Equatorial[3] = {0.0, 0.0, 0.0};
  double qJ2000Equatorial[3] = {0.0, 0.0, 0.0};
  double mu = 0.0;                // k^2, AU^3 day^-2
  double beta = 0.0;              // mu (1 - e) / q = mu / a, AU^2 day^-2 (0 for a parabola)
  double angularMomentum = 0.0;   // sqrt(mu q (1 + e)), AU^2 day^-1
  double meanMotionQ = 0.0;       // k / q^1.5, radians per day (the parabolic mean motion)
  double periodDays = 0.0;        // orbital period for e < 1, days; 0 otherwise
};

// Position and velocity: AU and AU/day.
struct StateVector {
  double position[3] = {0.0, 0.0, 0.0};
  double velocity[3] = {0.0, 0.0, 0.0};
};

// Prepares the elements for heliocentricJ2000Equatorial.
//
// Given: the elements, angles referred to the ecliptic and mean equinox J2000.0.
// Returned: the perihelion and in-plane vectors P and Q turned to the mean
// equator and equinox J2000.0, and the constants of the motion. An orbit with
// q <= 0, q > 1e6 AU, e < 0, e > 1e4 or any non-finite element comes back with
// valid == false, and every evaluation of it gives no result.
//
// The ecliptic is turned to the equator by the obliquity of J2000.0 of the
// IAU 1976 model, 84381.448" (eraObl80 at J2000.0): the value the Minor Planet
// Center and JPL use to refer their elements to the J2000 ecliptic, so that
// the rotation undoes exactly the one they applied (the IAU 2006 value,
// 84381.406", would turn every place by up to 0.04").
PreparedOrbit prepareOrbit(const EclipticJ2000Elements& elements);

// The comet's heliocentric position (AU) and velocity (AU/day) on the mean
// equator and equinox J2000.0 at the TT date tt, by the two-body motion.
//
// The mean equator and equinox J2000.0 is taken as aligned with the ICRS: the
// frame bias between them (about 0.02") is below the accuracy of elements.
//
// Method: universal variables (the Stumpff functions c2, c3 of z = beta s^2),
// counted from perihelion, with one equation for all conics, so that
// e = 1 +- 1e-8 and e = 1 are solved like any other orbit (Danby, Fundamentals
// of Celestial Mechanics, 2nd ed., ch. 6.9; Goodyear, AJ 70, 189, 1965). The
// equation q s + mu e s^3 c3(z) = t - T has the derivative r > 0, so its root is
// unique; it is found by Laguerre's method (Conway, Celest. Mech. 39, 199,
// 1986) kept inside a shrinking bracket, at most 100 iterations, to full
// double precision. Elliptic dates are first reduced to within half a period.
// Accuracy, against the Kepler equation of each conic solved in long double
// (e from 0 to 10, q from 0.01 to 30 AU, up to 20 years from perihelion): 1e-13
// relative, plus what the 1e-16 relative rounding of t - T (and of the period)
// moves the comet, |v| 1e-16 |t - T|: at most 3.6e-11 relative, after 20000
// revolutions of a 0.01 AU orbit.
//
// No result for an invalid orbit, a non-finite date, a date more than 1e8
// days from perihelion, or a solution that is not finite.
std::optional<StateVector> heliocentricJ2000Equatorial(const PreparedOrbit& orbit, TwoPartJd tt);

// The same, for the interval dtDays = t - T from perihelion (days); anomaly is
// the universal anomaly s of a nearby earlier solution, used as the starting
// value (pass NaN when there is none) and replaced by the solution's. Lets a
// light-time iteration reuse its last solution.
std::optional<StateVector> heliocentricJ2000EquatorialAfterPerihelion(const PreparedOrbit& orbit,
                                                                      double dtDays,
                                                                      double& anomaly);

// The same with the Stumpff series' ratios multiplied by their reciprocals
// rather than divided (a chain of 28 divisions a solution's step), for the
// screen's bounds (night/screen.h), which need no place's last bits: as
// close to the long-double Kepler reference as the other (orbit_test), its
// last bits not quite the same.
std::optional<StateVector> quickHeliocentricJ2000EquatorialAfterPerihelion(const PreparedOrbit& orbit,
                                                                           double dtDays, double& anomaly);

// The Stumpff functions c2(z) = (1 - cos sqrt z) / z and
// c3(z) = (sqrt z - sin sqrt z) / z^1.5 of the universal variables,
// continued to z <= 0 by cosh and sinh. Near z = 0 by their series
// (|z| < 2.5: 14 terms, below 1e-19 relative), and otherwise by forms free
// of cancellation in c2 and losing under 2 bits in c3.
void stumpff(double z, double& c2, double& c3);

// Days from perihelion to the TT date tt, from both two-part dates without
// adding their large parts together.
double daysFromPerihelion(const PreparedOrbit& orbit, TwoPartJd tt);

}  // namespace cometpos::precise
