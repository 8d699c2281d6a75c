#pragma once

#include <optional>

#include "orbit/orbit_types.h"

namespace cometpos {

// The coefficient tables of the near-parabolic series, converted from their
// decimal text to the nearest floats.
NearParabolicTables loadNearParabolicTables();

// Passes of the near-parabolic iteration before it is cut off; the last pass's
// x and s are then used as they stand.
inline constexpr int kNearParabolicPassLimit = 100;

// Gauss's method for near-parabolic orbits: e, q (AU), t days since
// perihelion. Gives the true anomaly in (-pi, pi] radians and the radius in
// AU, or nothing when the auxiliary x exceeds 0.3 in magnitude (far from
// perihelion). Serves elliptic, parabolic and hyperbolic orbits alike.
std::optional<OrbitPoint> solveNearParabolic(float e, float q, float t,
                                             const NearParabolicTables& tables);

}  // namespace cometpos
