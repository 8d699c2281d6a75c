// Test-only reference: two-body motion in double precision by the universal
// Kepler equation, for every orbit class, solved by a safeguarded Newton
// iteration. Independent of the program's bisection and series methods.
#pragma once

namespace reference {

// Gaussian gravitational constant, radians per day (AU^1.5 / day).
inline constexpr double kGauss = 0.01720209895;

// Place in the orbit t days after perihelion: true anomaly in radians
// (-pi, pi] and radius in AU, for perihelion distance q (AU) and eccentricity
// e >= 0, with the gravitational constant k given in radians per day.
struct PlaneState {
  double trueAnomaly;
  double radius;
};
PlaneState twoBody(double e, double q, double t, double k = kGauss);

// The parabola by Barker's equation in closed form (Cardano), for e = 1.
PlaneState barker(double q, double t, double k = kGauss);

}  // namespace reference
