#pragma once

#include <array>

#include "calendar/julian_date.h"
#include "core/vector3.h"

namespace cometpos {

// The ecliptic and mean equinox that angular elements refer to.
enum class Equinox {
  B1950,  // 1950.0, as the classic dialogue takes typed angles
  J2000,  // J2000.0, as the Minor Planet Center and JPL publish them
};

// What happens to a hyperbola (e > 1) far from perihelion, where the
// near-parabolic series declines it.
enum class HyperbolaPolicy {
  OutOfRange,  // no place, as the classic dialogue has it
  Solve,       // solved by the hyperbolic Kepler equation
};

// A comet's orbital elements, as typed or read from a file.
struct CometElements {
  JulianDate perihelionDate;       // time of perihelion passage (TT)
  float perihelionDistance = 0.0f; // q, AU
  float eccentricity = 0.0f;       // e
  float argOfPerihelion = 0.0f;    // omega, degrees
  float ascendingNode = 0.0f;      // Omega, degrees
  float inclination = 0.0f;        // i, degrees
  Equinox equinox = Equinox::B1950;  // what omega, Omega and i refer to
};

// A place in the orbit: true anomaly in radians (0..2pi once normalised) and
// the distance from the Sun in AU.
struct OrbitPoint {
  float trueAnomaly = 0.0f;
  float radius = 0.0f;
};

// The orbit's unit vectors towards perihelion (P) and a quarter turn ahead of
// it in the direction of motion (Q), equatorial frame of 1950.0.
struct OrientationVectors {
  Vector3 P;
  Vector3 Q;
};

// Coefficients of the two power series of the near-parabolic method.
struct NearParabolicTables {
  std::array<float, 8> A{};
  std::array<float, 8> B{};
};

}  // namespace cometpos
