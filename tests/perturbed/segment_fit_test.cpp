// A step's fits against made-up dense outputs whose values are known in
// closed form: a pass so sharp that the step must be halved again and
// again before its pieces follow it, and smooth arcs, near and far, kept
// whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "perturbed/segment_fit.h"

namespace cometpos::perturbed {
namespace {

// The fits' worst position error against the dense output, 64 points a piece.
double worstPositionError(const std::vector<MotionSegment>& segments, PathState (*stateAt)(double)) {
  double worst = 0.0;
  for (const MotionSegment& s : segments) {
    for (int k = 0; k <= 64; ++k) {
      const double t = s.t0 + (s.t1 - s.t0) * k / 64.0;
      const PathState fitted = segmentState(s, t), exact = stateAt(t);
      for (std::size_t c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(fitted[c] - exact[c]));
    }
  }
  return worst;
}

// A body drifting past at 0.01 AU a day and swung 0.01 AU aside within a
// day of day 16 (a Lorentzian of half-width 1 day), bobbing slowly in z:
// 14 terms over 32 days miss it by far more than 1e-12 AU.
PathState sharpPass(double t) {
  const double w = 1.0, u = (t - 16.0) / w, bump = 1.0 / (1.0 + u * u);
  return {0.5 + 0.01 * t,
          0.01 * bump,
          1e-3 * std::sin(t / 5.0),
          0.01,
          0.01 * -2.0 * u / w * bump * bump,
          1e-3 / 5.0 * std::cos(t / 5.0)};
}

// 32 days of a circular orbit of 1 AU.
PathState smoothArc(double t) {
  const double n = 2.0 * std::numbers::pi / 365.25;
  return {std::cos(n * t), std::sin(n * t), 0.0, -n * std::sin(n * t), n * std::cos(n * t), 0.0};
}

// 32 days of a circular orbit of 5,000 AU, where a double's spacing is
// 9.1e-13 AU: the coordinates' own rounding is about the 1e-12 AU asked near
// the Sun.
PathState farArc(double t) {
  const double r = 5000.0, n = 2.0 * std::numbers::pi / (365.25 * r * std::sqrt(r));
  return {r * std::cos(n * t), r * std::sin(n * t), 0.0, -r * n * std::sin(n * t), r * n * std::cos(n * t), 0.0};
}

TEST(SegmentFit, ASharpPassIsBisectedUntilThePiecesFollowItWithin1e12Au) {
  std::vector<MotionSegment> segments;
  appendStepFits(segments, 0.0, 32.0, sharpPass);
  // Halved down to pieces of half a day where the pass is sharp, longer
  // ones away from it, and no further: the tolerance, not the greatest
  // depth (a 256th of the step), ends the halving. The pieces join end to
  // end over the whole step.
  ASSERT_FALSE(segments.empty());
  EXPECT_GT(segments.size(), 8u);
  EXPECT_EQ(segments.front().t0, 0.0);
  EXPECT_EQ(segments.back().t1, 32.0);
  double shortest = 32.0, longest = 0.0;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) {
      EXPECT_EQ(segments[i].t0, segments[i - 1].t1) << i;
    }
    shortest = std::min(shortest, segments[i].t1 - segments[i].t0);
    longest = std::max(longest, segments[i].t1 - segments[i].t0);
  }
  EXPECT_LE(shortest, 0.5);
  EXPECT_GT(shortest, 32.0 / 256.0);
  EXPECT_GE(longest, 8.0);
  EXPECT_LE(worstPositionError(segments, sharpPass), 1e-12);
  // The same fits appended after what is there already.
  std::vector<MotionSegment> more(1);
  appendStepFits(more, 0.0, 32.0, sharpPass);
  EXPECT_EQ(more.size(), segments.size() + 1);
}

TEST(SegmentFit, ASmoothStepIsKeptWhole) {
  std::vector<MotionSegment> segments;
  appendStepFits(segments, 100.0, 132.0, smoothArc);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_LE(worstPositionError(segments, smoothArc), 1e-12);
  // Its velocities too, fitted beside the positions.
  for (int k = 0; k <= 32; ++k) {
    const double t = 100.0 + k;
    const PathState fitted = segmentState(segments[0], t), exact = smoothArc(t);
    for (std::size_t c = 3; c < 6; ++c) EXPECT_NEAR(fitted[c], exact[c], 1e-13) << t;
  }
}

// Far out the fits follow the dense output within 5e-11 AU at 5,000 AU (one
// part in 10^14, some fifty of the coordinates' spacings), and the step is
// kept whole, not halved eight times into 256 pieces chasing a rounding no
// fit can get below.
TEST(SegmentFit, AStepFarOutIsNotHalvedIntoTheCoordinatesRounding) {
  std::vector<MotionSegment> segments;
  appendStepFits(segments, 0.0, 32.0, farArc);
  EXPECT_LE(segments.size(), 2u);
  EXPECT_LE(worstPositionError(segments, farArc), 5e-11);
}

}  // namespace
}  // namespace cometpos::perturbed
