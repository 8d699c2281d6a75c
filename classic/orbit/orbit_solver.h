#pragma once

#include <optional>

#include "classic/orbit/orbit_types.h"

namespace cometpos {

// Eccentricity from which the near-parabolic method is tried first.
inline constexpr float kNearParabolicThreshold = 0.95f;

// The comet's place in its orbit t days after perihelion (negative before):
// e >= 0.95 tries the near-parabolic method first; e < 1 falls back on the
// elliptic method. Gives the true anomaly normalised to [0, 2pi] and the radius
// in AU, or nothing when the case is out of range (e >= 1, series declined).
// With solveHyperbolas, a hyperbola (e > 1) that the series declines is
// solved by the hyperbolic Kepler equation instead of being out of range.
std::optional<OrbitPoint> solveOrbit(float e, float q, float t, const NearParabolicTables& tables,
                                     bool solveHyperbolas = false);

}  // namespace cometpos
