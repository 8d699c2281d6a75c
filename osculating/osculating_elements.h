// Osculating elements of a heliocentric state: the conic that a body with
// that position and velocity would follow about the Sun alone, in the form
// the Minor Planet Center publishes (time of perihelion, q, e, omega, Omega,
// i of the ecliptic and equinox J2000.0), for every eccentricity.
#pragma once

#include <optional>

#include "precise/orbit.h"
#include "timescale/instant.h"

namespace cometpos::osculating {

// A state turned from the mean equator and equinox J2000.0 to the ecliptic
// and equinox J2000.0: a rotation about the x axis by the obliquity of
// J2000.0 of the IAU 1976 model, 84381.448" (eraObl80 at J2000.0), the one
// precise::prepareOrbit turns back. Positions AU, velocities AU/day, both
// heliocentric; exact but for rounding (1e-16 relative).
precise::StateVector eclipticOfEquatorialJ2000(const precise::StateVector& equatorial);

// The days from perihelion to the state's instant, t - T, on the conic of
// perihelion distance q (AU) and eccentricity e (> 0) about mu (AU^3/day^2),
// from the state's distance r (AU) and radial rate sigma = r . v (AU^2/day).
//
// Method: universal variables counted from perihelion (Danby, Fundamentals
// of Celestial Mechanics, 2nd ed., ch. 6.9): r = q + mu e s^2 c2(z) and
// sigma = mu e s c1(z), z = beta s^2, beta = mu (1 - e) / q, give the
// eccentric anomaly E = sqrt(beta) s of an ellipse by atan2 (within half a
// period: the perihelion nearest the state), the hyperbolic H = sqrt(-beta) s
// by asinh, and s = sigma / (mu e) on the parabola; then
// t - T = q s + mu e s^3 c3(z) (precise::stumpff), free of the cancellation
// of E - e sin E near e = 1. Accuracy: that of osculatingElements' T.
double daysFromPerihelionOfState(double r, double sigma, double q, double e, double mu);

// The osculating elements of a heliocentric state on the ecliptic and
// equinox J2000.0 (position AU, velocity AU/day) at the TT date tt, about
// mu (AU^3/day^2; the Sun's k^2 by default, as precise::prepareOrbit takes
// it, so that the elements' two-body motion passes through the state).
//
// Returned: q (AU), e, the argument of perihelion omega, the longitude of
// the ascending node Omega, each 0 <= angle < 360 degrees, the inclination
// i (0 to 180 degrees), and the time of perihelion, TT (the perihelion
// nearest tt for an ellipse; daysFromPerihelionOfState). An orbit in the
// ecliptic (i 0 or 180) has Omega 0; a circle (e below 1e-12) has its
// perihelion at the node.
//
// Method: the angular momentum h = r x v and the eccentricity vector
// e = v x h / mu - r / |r| (Danby, ch. 6.8); q = h^2 / (mu (1 + e)).
// Accuracy: what the state's rounding gives. Against an independent
// two-body reference (the Kepler equation of each conic in long double,
// tests/osculating) for comets of every class, from near-parabolic to
// e = 3.4, within 3e-12 relative in q, 1e-11 in e, 5e-11 degrees in the
// angles and 4e-9 day in T (Halley's comet near aphelion the worst; 1e-12
// day elsewhere).
//
// Nothing for a state that is not finite, at the Sun, or of no angular
// momentum (a fall straight into the Sun).
std::optional<precise::EclipticJ2000Elements> osculatingElements(
    const precise::StateVector& eclipticJ2000, TwoPartJd tt,
    double mu = precise::kGaussianConstant * precise::kGaussianConstant);

}  // namespace cometpos::osculating
