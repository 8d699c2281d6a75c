#pragma once

#include <array>

#include "calendar/julian_date.h"
#include "runtime/vector3.h"

namespace cometpos {

// The comet's elements as typed; angles in degrees referred to the ecliptic
// and mean equinox of 1950.0.
struct CometElements {
  JulianDate perihelionDate;       // time of perihelion passage
  float perihelionDistance = 0.0f; // q, AU
  float eccentricity = 0.0f;       // e
  float argOfPerihelion = 0.0f;    // omega, degrees
  float ascendingNode = 0.0f;      // Omega, degrees
  float inclination = 0.0f;        // i, degrees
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
