// Perturbed motion of a comet: its heliocentric state integrated from the
// elements' osculation epoch under the Sun, the eight planets and, when
// given, the standard outgassing force; evaluated at any date from the
// integration's dense output.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "perturbed/forces.h"
#include "perturbed/planets.h"
#include "perturbed/segment_fit.h"
#include "precise/orbit.h"
#include "timescale/instant.h"

namespace cometpos::perturbed {

// Why a perturbed state could not be had.
enum class MotionFault {
  None,
  BeyondPlanets,  // the date (or the epoch) lies outside the years 1000-3000 of the planets
  Impact,         // the path passes inside the Sun or a planet before the date
  Unsolvable,     // the integration cannot keep its error control (a step below 1e-9 day, or a non-finite state)
};

// The most segments a direction keeps unless told otherwise, 69 MB: the
// 1000 years from an epoch to the planets' first or last year take about
// 33,000 (11 days a segment); an orbit of days-long periods reaches it
// within years, and its later dates have no place rather than gigabytes of
// fits.
inline constexpr std::size_t kMaxMotionSegments = 100000;

namespace detail {
struct Integration;  // one direction's integrator and its stepper state
struct IntegrationDeleter {
  void operator()(Integration* integration) const;
};
}  // namespace detail

// One direction of the integration from the epoch: its fits in the order
// it made them (away from the epoch), its integrator, and where it stopped
// for good and why (MotionFault::None while it may go on).
struct MotionLeg {
  std::vector<MotionSegment> segments;
  std::unique_ptr<detail::Integration, detail::IntegrationDeleter> run;
  MotionFault fault = MotionFault::None;
  std::string reason;
};

// The comet's perturbed motion from one set of osculating elements: made
// once per comet and run, extended forward and backward from the epoch as
// dates are asked for, never restarted. Move-only; the planet table it
// reads is the caller's and must outlive it.
struct PerturbedMotion {
  TwoPartJd epochTt;              // the osculation epoch, TT
  precise::StateVector atEpoch;   // heliocentric state at the epoch, AU, AU/day, mean equator and equinox J2000.0
  ForceModel model;
  PlanetTable* planets = nullptr;
  MotionLeg forward;   // increasing t from 0
  MotionLeg backward;  // decreasing t from 0
  std::size_t lastSegment = 0;  // the segment found last, where a table's next date is looked up first
  // The most segments each direction keeps; dates beyond them have no state
  // (MotionFault::Unsolvable).
  std::size_t segmentLimit = kMaxMotionSegments;

  MotionLeg& leg(bool forwards) { return forwards ? forward : backward; }
};

// Prepares the motion from the comet's heliocentric state at its epoch
// (the two-body state of its osculating elements there). `planets` is the
// run's planet table, filled in as the integration needs it.
PerturbedMotion startMotion(TwoPartJd epochTt, const precise::StateVector& atEpoch,
                            const ForceModel& model, PlanetTable& planets);

// How far beyond the planets' years 1000-3000 (planetsKnownAt) the
// integration still gives states, days: a date within the years is seen
// by light that left the comet up to its light time before (10 days from
// 1700 AU), and the place of such a date is read from the integration
// (eraPlan94's series evaluated a few days past their years).
inline constexpr double kReachBeyondPlanetsDays = 10.0;

// The state a perturbed motion gives at the TT date tt.
struct MotionState {
  std::optional<precise::StateVector> state;  // heliocentric, AU and AU/day, mean equator and equinox J2000.0
  MotionFault fault = MotionFault::None;      // why there is none
  std::string reason;                         // the same in words, for a table's row
};

// The comet's heliocentric state at the TT date tt.
//
// Method: Cowell's method, heliocentricAcceleration integrated by the
// Bulirsch-Stoer method with dense output of Boost.Odeint
// (bulirsch_stoer_dense_out, after Hairer, Norsett and Wanner, Solving
// Ordinary Differential Equations I, II.9), absolute and relative error
// 1e-12 a step, steps of at most 32 days; each step's dense output is
// fitted by Chebyshev series (kTerms terms, bisected until they agree with
// the dense output within 1e-12 AU between their nodes, 1e-14 of the
// distance beyond 100 AU: segment_fit.h), and a date is
// evaluated from the series. The integration runs from the epoch towards
// the date and keeps what it has done, so a table's rows, however many,
// cost one integration.
// Each direction is integrated forwards in its own time (s = -t backwards).
// Accuracy: against an independent integration (Runge-Kutta-Fehlberg 7(8)
// in long double at 1e-17) within 1e-8 AU (3.4e-9 AU measured) over 1000
// days either side of the epoch for comets of every class, including a pass
// within 0.3 AU of Jupiter; the planets' own errors (planets.h) and the
// neglected forces (forces.h) dominate. A direction keeps at most
// segmentLimit segments (kMaxMotionSegments, 69 MB): an orbit of days-long
// periods has no state beyond them.
//
// No state for a date more than kReachBeyondPlanetsDays beyond the years
// 1000-3000 (BeyondPlanets), past an impact, or where the integration
// failed; `reason` says which.
MotionState motionAt(PerturbedMotion& motion, TwoPartJd tt);

}  // namespace cometpos::perturbed
