#pragma once

#include "classic/orbit/orbit_types.h"

namespace cometpos {

// Passes of the safeguarded Newton iteration at the most; it stops sooner
// once the eccentric anomaly no longer changes.
inline constexpr int kHyperbolicPassLimit = 60;

// Hyperbolic orbit by Kepler's equation e sinh F - F = M, with the mean
// anomaly M = k t / (-a)^1.5 and a = q / (1 - e) < 0: e > 1, q in AU, t days
// since perihelion. F by a Newton iteration kept inside a bracket, bisecting
// where a Newton step would leave it. Gives the true anomaly in (-pi, pi)
// radians (not yet normalised) and the radius in AU; figures that are not
// finite when the arguments allow no finite answer.
OrbitPoint solveHyperbolic(float e, float q, float t);

}  // namespace cometpos
