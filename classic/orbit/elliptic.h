#pragma once

#include "classic/orbit/orbit_types.h"

namespace cometpos {

// Passes of the bisection of Kepler's equation; the last step is pi/2^24.
inline constexpr int kBisectionPasses = 23;

// Elliptic orbit by bisection of Kepler's equation E - e sin E = M, fixed
// 23 passes, no convergence test.
//
// Given:    e < 1, q in AU, t days since perihelion (negative before it).
// Returned: the true anomaly in [-pi, pi] radians (not yet normalised) and
//           the radius in AU.
// Method:   mean anomaly M = k t / a^1.5 with a = q / (1 - e), E bisected
//           to pi/2^24, then the true anomaly by the half-angle formula.
// Accuracy: 1.9" in true anomaly and 3e-6 relative in radius before
//           perihelion, where the reduction of a negative M rounds twice
//           near 2 pi (tests/accuracy_test.cpp).
OrbitPoint solveElliptic(float e, float q, float t);

}  // namespace cometpos
