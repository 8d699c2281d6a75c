#pragma once

#include "orbit/orbit_types.h"

namespace cometpos {

// Passes of the bisection of Kepler's equation; the last step is pi/2^24.
inline constexpr int kBisectionPasses = 23;

// Elliptic orbit by bisection of Kepler's equation E - e sin E = M, fixed
// 23 passes, no convergence test: e < 1, q in AU, t days since perihelion.
// Gives the true anomaly in [-pi, pi] radians (not yet normalised) and the
// radius in AU.
OrbitPoint solveElliptic(float e, float q, float t);

}  // namespace cometpos
