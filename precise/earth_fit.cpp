/*
 * Samples eraEpv00 at the Chebyshev points of one segment and has its positions and velocities
 * turned together into one series per component.
 */
#include "precise/earth_fit.h"

#include <erfa.h>
#include <erfam.h>

#include "numerics/chebyshev.h"

namespace cometpos::precise {

void fitEarthSegment(long index, double positions[kEarthTerms][6]) {
  const double startJd = ERFA_DJ00 + static_cast<double>(index) * kEarthSpanDays;
  const double daysPerUnit = 0.5 * kEarthSpanDays;  // dt/dx
  double pvh[kEarthFitNodes][2][3], pvb[kEarthFitNodes][2][3];
  for (int k = 0; k < kEarthFitNodes; ++k) {
    // x = 0 falls 16 days after startJd. That offset is passed as the date's second part, so the
    // large Julian date does not round it.
    const double x = numerics::chebyshevPoint(k, kEarthFitNodes);
    (void)eraEpv00(startJd, daysPerUnit * (1.0 + x), pvh[k], pvb[k]);
  }
  // Column i: heliocentric x, y, z, then barycentric x, y, z.
  const auto of = [&](int k, int i, int part) { return i < 3 ? pvh[k][part][i] : pvb[k][part][i - 3]; };
  numerics::chebyshevHermiteCoefficients<kEarthFitNodes, 6>([&](int k, int i) { return of(k, i, 0); },
                                                            [&](int k, int i) { return of(k, i, 1); }, daysPerUnit,
                                                            positions);
}

}  // namespace cometpos::precise
