/*
 * Picks a solver by eccentricity, falls back when the series declines, and wraps a negative true
 * anomaly by one turn.
 */
#include "classic/orbit/orbit_solver.h"

#include "classic/orbit/elliptic.h"
#include "classic/orbit/hyperbolic.h"
#include "classic/orbit/near_parabolic.h"
#include "core/facilities.h"

namespace cometpos {

std::optional<OrbitPoint> solveOrbit(float e, float q, float t, const NearParabolicTables& tables,
                                     bool solveHyperbolas) {
  std::optional<OrbitPoint> point;
  if (e >= kNearParabolicThreshold) point = solveNearParabolic(e, q, t, tables);
  if (!point) {
    if (solveHyperbolas && e > 1.0f) {
      point = solveHyperbolic(e, q, t);
    } else if (e >= 1.0f) {
      // Exactly e = 1 ends here even with solveHyperbolas, because both Kepler solvers divide q by
      // 1 - e.
      return std::nullopt;
    } else {
      point = solveElliptic(e, q, t);
    }
  }
  if (point->trueAnomaly < 0.0f) point->trueAnomaly = (kPi * 2.0f) + point->trueAnomaly;
  return point;
}

}  // namespace cometpos
