#include "perturbed/motion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

#include <boost/math/special_functions/factorials.hpp>
#include <boost/math/special_functions/math_fwd.hpp>

// The binomial coefficients of the Bulirsch-Stoer dense output's finite
// differences (a few per derivative evaluation) by Boost.Math's own formula
// for double, n! / (n - k)! / k! rounded to the nearest integer, but from a
// table of the factorials made once: Boost's table lookup copies its table
// of 171 long doubles onto the stack at every call, a fifth of an
// integration's instructions. The same operations on the same values: the
// same coefficients bit for bit. Defined here once for the program (not
// inline), before the stepper's header uses it; no other file uses Boost's
// binomial coefficients.
namespace boost::math {
template <>
double binomial_coefficient<double, policies::policy<>>(unsigned n, unsigned k, const policies::policy<>&) {
  constexpr unsigned kLargest = max_factorial<double>::value;
  if (k > n || n > kLargest) {  // Boost's own routine (an error, or by the beta function)
    return binomial_coefficient<double>(n, k, policies::policy<policies::domain_error<policies::throw_on_error>>{});
  }
  static const std::array<double, kLargest + 1> factorials = [] {
    std::array<double, kLargest + 1> table{};
    for (unsigned i = 0; i <= kLargest; ++i) table[i] = unchecked_factorial<double>(i);
    return table;
  }();
  if (k == 0 || k == n) return 1.0;
  if (k == 1 || k == n - 1) return static_cast<double>(n);
  double result = factorials[n];
  result /= factorials[n - k];
  result /= factorials[k];
  return std::ceil(result - 0.5f);
}
}  // namespace boost::math

#include <boost/math/special_functions/binomial.hpp>
#include <boost/numeric/odeint/stepper/bulirsch_stoer_dense_out.hpp>

namespace cometpos::perturbed {

namespace {

using State = PathState;
using Stepper = boost::numeric::odeint::bulirsch_stoer_dense_out<State>;

constexpr double kTolerance = 1e-12;     // per step, absolute (AU, AU/day) and relative
constexpr double kMaxStepDays = 32.0;
constexpr double kFirstStepDays = 0.5;
constexpr double kSmallestStepDays = 1e-9;

// The equations of motion in s = direction x t, t days from the epoch: each
// direction is integrated towards increasing s (the stepper's controller
// keeps its step sizes right only for steps forward in its own time: after
// a rejected step backwards it would retry the same step until it gives
// up). The state is the position and the velocity in t.
struct Equations {
  const PerturbedMotion* motion;
  double direction;
  void operator()(const State& x, State& dxds, double s) const {
    PlanetPositions planets;
    planetPositions(*motion->planets, TwoPartJd{motion->epochTt.jd1, motion->epochTt.jd2 + direction * s}, planets);
    const std::array<double, 3> a = heliocentricAcceleration(motion->model, &x[0], &x[3], planets);
    dxds = {direction * x[3], direction * x[4], direction * x[5], direction * a[0], direction * a[1], direction * a[2]};
  }
};

// True when the TT date lies within the planets' years or no farther than
// kReachBeyondPlanetsDays beyond them.
bool withinReach(TwoPartJd tt) { return planetsKnownAt(tt, kReachBeyondPlanetsDays); }

bool finite(const State& x) {
  return std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); });
}

// The closest the step's fitted path comes inside the Sun or a planet, as
// a reason; empty when it stays outside them all.
std::string impactIn(const PerturbedMotion& motion, const MotionSegment& segment) {
  for (int k = 0; k <= 8; ++k) {
    const double t = segment.t0 + (segment.t1 - segment.t0) * k / 8.0;
    const State x = segmentState(segment, t);
    const double r = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    if (r < kSunRadiusAu) return "the path passes inside the Sun";
    PlanetPositions planets;
    planetPositions(*motion.planets, TwoPartJd{motion.epochTt.jd1, motion.epochTt.jd2 + t}, planets);
    const PlanetGravity* gravity = motion.model.planetGravity();
    for (int p = 0; p < kPlanets && gravity; ++p) {
      if (gravity->gm[static_cast<std::size_t>(p)] == 0.0) continue;
      const auto& q = planets[static_cast<std::size_t>(p)];
      const double d = std::hypot(x[0] - q[0], x[1] - q[1], x[2] - q[2]);
      if (d < kPlanetRadiusAu[static_cast<std::size_t>(p)]) {
        return std::string("the path passes inside ") + kPlanetNames[static_cast<std::size_t>(p)];
      }
    }
  }
  return {};
}

}  // namespace

namespace detail {

struct Integration {
  Stepper stepper{kTolerance, kTolerance, 1.0, 1.0, 0.0, true};
};

void IntegrationDeleter::operator()(Integration* integration) const { delete integration; }

}  // namespace detail

namespace {

// Takes one more step in a direction; false when the direction has stopped.
bool extend(PerturbedMotion& motion, bool forward) {
  MotionLeg& leg = motion.leg(forward);
  auto& run = leg.run;
  std::vector<MotionSegment>& segments = leg.segments;
  MotionFault& fault = leg.fault;
  std::string& reason = leg.reason;
  if (fault != MotionFault::None) return false;
  const double direction = forward ? 1.0 : -1.0;
  // The integration leaves the planets' years: it stops there.
  const double reached = segments.empty() ? 0.0 : segments.back().t1;
  if (!withinReach(TwoPartJd{motion.epochTt.jd1, motion.epochTt.jd2 + reached})) {
    fault = MotionFault::BeyondPlanets;
    reason = "beyond the years 1000-3000 of the planets' positions";
    return false;
  }
  if (segments.size() >= motion.segmentLimit) {
    fault = MotionFault::Unsolvable;
    reason = "the path needs more steps from the elements' epoch than the integration keeps";
    return false;
  }
  if (!run) {
    run.reset(new detail::Integration);
    State x0 = {motion.atEpoch.position[0], motion.atEpoch.position[1], motion.atEpoch.position[2],
                motion.atEpoch.velocity[0], motion.atEpoch.velocity[1], motion.atEpoch.velocity[2]};
    run->stepper = Stepper(kTolerance, kTolerance, 1.0, 1.0, kMaxStepDays, true);
    run->stepper.initialize(x0, 0.0, kFirstStepDays);
  }
  try {
    std::pair<double, double> step = run->stepper.do_step(Equations{&motion, direction});
    step = {direction * step.first, direction * step.second};  // t, days from the epoch
    if (!finite(run->stepper.current_state()) ||
        std::abs(step.second - step.first) < kSmallestStepDays) {
      fault = MotionFault::Unsolvable;
      reason = "the integration cannot keep its error control here";
      return false;
    }
    const std::size_t before = segments.size();
    const Stepper& stepper = run->stepper;
    auto dense = [&stepper, direction](double t) {
      State x;
      stepper.calc_state(direction * t, x);
      return x;
    };
    if (forward) {
      appendStepFits(segments, step.first, step.second, dense);
    } else {
      // Backward segments are kept in decreasing time: each fitted on its
      // own increasing interval, stored latest first.
      std::vector<MotionSegment> pieces;
      appendStepFits(pieces, step.second, step.first, dense);
      segments.insert(segments.end(), pieces.rbegin(), pieces.rend());
    }
    for (std::size_t i = before; i < segments.size(); ++i) {
      std::string impact = impactIn(motion, segments[i]);
      if (!impact.empty()) {
        segments.resize(i);
        fault = MotionFault::Impact;
        reason = std::move(impact);
        return false;
      }
    }
  } catch (const std::exception&) {
    fault = MotionFault::Unsolvable;
    reason = "the integration cannot keep its error control here";
    return false;
  }
  return true;
}

}  // namespace

PerturbedMotion startMotion(TwoPartJd epochTt, const precise::StateVector& atEpoch, const ForceModel& model,
                            PlanetTable& planets) {
  PerturbedMotion motion;
  motion.epochTt = epochTt;
  motion.atEpoch = atEpoch;
  motion.model = model;
  motion.planets = &planets;
  if (!planetsKnownAt(epochTt)) {
    for (MotionLeg* leg : {&motion.forward, &motion.backward}) {
      leg->fault = MotionFault::BeyondPlanets;
      leg->reason = "the elements' epoch lies outside the planets' positions, " + std::string(kPlanetsDatesText);
    }
  }
  return motion;
}

MotionState motionAt(PerturbedMotion& motion, TwoPartJd tt) {
  MotionState result;
  const double t = (tt.jd1 - motion.epochTt.jd1) + (tt.jd2 - motion.epochTt.jd2);
  if (!std::isfinite(t)) {
    result.fault = MotionFault::Unsolvable;
    result.reason = "no finite date";
    return result;
  }
  if (!withinReach(tt)) {
    result.fault = MotionFault::BeyondPlanets;
    result.reason = "beyond the years 1000-3000 of the planets' positions";
    return result;
  }
  const bool forward = t >= 0.0;
  MotionLeg& leg = motion.leg(forward);
  std::vector<MotionSegment>& segments = leg.segments;
  auto covers = [&] { return !segments.empty() && (forward ? segments.back().t1 >= t : segments.back().t0 <= t); };
  while (!covers()) {
    if (!extend(motion, forward)) {
      result.fault = leg.fault;
      result.reason = leg.reason;
      return result;
    }
  }
  // The segment holding t: the last one found or its neighbours first, a
  // binary search otherwise.
  auto holds = [&](std::size_t i) { return segments[i].t0 <= t && t <= segments[i].t1; };
  std::size_t i = motion.lastSegment < segments.size() ? motion.lastSegment : 0;
  if (!holds(i)) {
    if (i + 1 < segments.size() && holds(i + 1)) {
      ++i;
    } else {
      std::size_t lo = 0;
      std::size_t hi = segments.size() - 1;
      while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        const bool before = forward ? segments[mid].t1 < t : segments[mid].t0 > t;
        if (before) lo = mid + 1; else hi = mid;
      }
      i = lo;
    }
  }
  motion.lastSegment = i;
  const State x = segmentState(segments[i], t);
  precise::StateVector state;
  for (int c = 0; c < 3; ++c) {
    state.position[c] = x[static_cast<std::size_t>(c)];
    state.velocity[c] = x[static_cast<std::size_t>(c) + 3];
  }
  result.state = state;
  return result;
}

}  // namespace cometpos::perturbed
