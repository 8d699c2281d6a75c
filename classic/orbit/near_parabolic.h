#pragma once

#include <optional>

#include "classic/orbit/orbit_types.h"

namespace cometpos {

// The coefficient tables of the near-parabolic series, converted from their
// decimal text to the nearest floats.
NearParabolicTables loadNearParabolicTables();

// Passes of the near-parabolic iteration before it is cut off; the last pass's
// x and s are then used as they stand.
inline constexpr int kNearParabolicPassLimit = 100;

// Gauss's method for near-parabolic orbits (Theoria Motus, 1809): Barker's
// equation of the parabola corrected by power series in the auxiliary
// quantity x, iterated to a fixed point.
//
// Given:    e, q (AU), t days since perihelion (negative before it), the
//           series' coefficient tables.
// Returned: the true anomaly in (-pi, pi] radians and the radius in AU, or
//           nothing when x exceeds 0.3 in magnitude (far from perihelion).
// Serves elliptic, parabolic and hyperbolic orbits alike. Accuracy: within
// 0.74" in true anomaly and 6e-7 relative in radius of two-body motion after
// perihelion (tests/accuracy_test.cpp).
std::optional<OrbitPoint> solveNearParabolic(float e, float q, float t,
                                             const NearParabolicTables& tables);

}  // namespace cometpos
