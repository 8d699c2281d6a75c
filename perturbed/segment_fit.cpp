/*
 * Turns one integrator step into Chebyshev pieces: each piece is sampled from the dense output,
 * fitted, and tested against that output at other dates, which decides whether it is kept or
 * halved.
 */
#include "perturbed/segment_fit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "numerics/chebyshev.h"

namespace cometpos::perturbed {

namespace {

// Chebyshev series of the state over [t0, t1] from its values at kTerms points.
MotionSegment fitSegment(double t0, double t1, const std::function<PathState(double)>& stateAt) {
  constexpr int n = MotionSegment::kTerms;
  MotionSegment segment;
  segment.t0 = t0;
  segment.t1 = t1;
  PathState values[n];
  for (int k = 0; k < n; ++k) {
    // Each node is sampled once and its six components kept, so the six series share 14 calls of
    // stateAt.
    values[k] = stateAt(numerics::chebyshevTime(t0, t1, numerics::kChebyshevTables<n>.points[k]));
  }
  for (int c = 0; c < 6; ++c) {
    numerics::chebyshevCoefficients<n>([&](int k) { return values[k][static_cast<std::size_t>(c)]; },
                                       segment.coefficients[c]);
  }
  return segment;
}

}  // namespace

void appendStepFits(std::vector<MotionSegment>& segments, double t0, double t1,
                    const std::function<PathState(double)>& stateAt) {
  const auto fit = [&stateAt](double from, double to) { return fitSegment(from, to, stateAt); };
  const auto error = [&stateAt](const MotionSegment& segment, double from, double to) {
    double worst = 0.0;
    for (double u : {0.13, 0.37, 0.61, 0.89}) {
      const double t = from + u * (to - from);
      const PathState fitted = segmentState(segment, t);
      const PathState dense = stateAt(t);
      // Only the position decides; the velocity series are fitted but not compared.
      for (std::size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(fitted[c] - dense[c]));
    }
    return worst;
  };
  const PathState start = stateAt(t0);
  // The larger bound wins: at 30 AU 3e-13 gives way to 1e-12, at 5,000 AU 5e-11 holds. It is set
  // once, so halves are judged like the whole step.
  const double tolerance = std::max(kFitToleranceAu, kFitRoundingPerAu * std::hypot(start[0], start[1], start[2]));
  numerics::bisectedFits(t0, t1, fit, error, tolerance, kMaxFitBisections,
                         [&segments](const MotionSegment& segment) { segments.push_back(segment); });
}

}  // namespace cometpos::perturbed
