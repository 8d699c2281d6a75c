// The integration's steps as Chebyshev series: a step's dense output fitted
// at Chebyshev points, the fit bisected until it follows the dense output,
// and a fitted state evaluated at a date.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "numerics/chebyshev.h"

namespace cometpos::perturbed {

// A heliocentric state: position x, y, z (AU) then velocity (AU/day), mean
// equator and equinox J2000.0.
using PathState = std::array<double, 6>;

// One stretch of the trajectory as Chebyshev series of position (AU) and
// velocity (AU/day), fitted to the integrator's dense output at kTerms
// Chebyshev points of [t0, t1] (days from the epoch).
struct MotionSegment {
  static constexpr int kTerms = 14;
  double t0 = 0.0;
  double t1 = 0.0;
  double coefficients[6][kTerms] = {};
};

// How close a step's fits follow its dense output, AU: each piece's
// positions at four points between its nodes (0.13, 0.37, 0.61 and 0.89 of
// the piece), and how many times a step is halved at most to get there.
inline constexpr double kFitToleranceAu = 1e-12;
inline constexpr int kMaxFitBisections = 8;

// Far from the Sun the tolerance grows with the distance r (AU) at the
// step's start to kFitRoundingPerAu x r, where 1e-12 AU would lie within the
// rounding of the coordinates themselves (a double's spacing is 9.1e-13 AU at
// 5,000 AU, and a fit of a smooth arc there misses by 1.4e-11 AU, fifteen
// spacings): there no fit could reach it, and every step would be halved
// kMaxFitBisections times into 256 pieces. Below 100 AU the tolerance is
// kFitToleranceAu.
inline constexpr double kFitRoundingPerAu = 1e-14;

// The fits of one step [t0, t1] (t0 < t1, days from the epoch) of the dense
// output stateAt(t), appended to `segments` in increasing time: the whole
// step fitted, and while a piece misses stateAt by more than
// kFitToleranceAu (kFitRoundingPerAu x r far out), the piece cut in halves
// and each fitted in turn (at most kMaxFitBisections times down, where a
// piece is kept whatever its error).
// Method: interpolation at the Chebyshev points (numerics/chebyshev.h).
// Costs kTerms + 4 calls of stateAt a piece tried.
void appendStepFits(std::vector<MotionSegment>& segments, double t0, double t1,
                    const std::function<PathState(double)>& stateAt);

// The state the segment gives at t (days from the epoch, within
// [segment.t0, segment.t1]), by Clenshaw's sum of its series. Inline: a
// one-minute table reads it a few times a row.
inline PathState segmentState(const MotionSegment& segment, double t) {
  const double x = numerics::chebyshevArgument(segment.t0, segment.t1, t);
  double sums[6];
  numerics::clenshawSums<6>([&segment](int j, int c) { return segment.coefficients[c][j]; }, MotionSegment::kTerms, x,
                            sums);
  return {sums[0], sums[1], sums[2], sums[3], sums[4], sums[5]};
}

}  // namespace cometpos::perturbed
