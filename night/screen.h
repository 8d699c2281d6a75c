// Which comets of a list can qualify on a night, told from cheap bounds
// before any integration: a lower bound of m1 from the two-body orbit with a
// margin that covers the planets' perturbation over the time from the
// elements' epoch, and an upper bound of the altitude from the declination
// and the site's latitude.
#pragma once

#include <map>
#include <memory>

#include "night/night.h"
#include "perturbed/planets.h"
#include "sky/sky.h"

namespace cometpos::night {

// How far the comet's perturbed path can stray from its two-body orbit over
// a span of dates, and whether that keeps it clear of the Sun and the
// planets. Plain data, one per comet of a list.
struct PathBound {
  bool bounded = false;       // the bound holds (else nothing is known: the comet is searched)
  double strayAu = 0.0;       // |perturbed - two-body| heliocentric position at most this, at every date of the span
  bool clear = false;         // the perturbed path stays 0.3 AU from the Sun and 0.001 AU from each planet
};

// The bound over the TT dates first to last (widened by a day for
// the light time) of the comet's motion (sky::cometMotion):
//   - two-body motion (no integration): exact, strayAu 0;
//   - an integration without outgassing from the epoch E, over the dates
//     from E to the span's farthest ends (within the planets' years): the
//     two-body path sampled (by the quick solution of precise/orbit.h, each
//     sample's distances widened by 1e-9 AU) on a grid of kPathSampleDays
//     aligned to J2000.0, each interval halved (down to 1/16 day) while
//     the comet covers more than stepShare of its least distance from the
//     Sun in it or a planet's least distance below falls under half its
//     mean, with the planets of the table, gives over each interval its least
//     distance rMin from the Sun and dMin_p from each planet: a distance d
//     between two bodies of greatest relative speed v is at least
//     (d0 + d1 - v L) / 2 over an interval of L days with d0, d1 at its
//     ends (the comet's greatest speed there from the least r so told,
//     sqrt(2 GM / r - GM / a)); within D of the path the planets' pull on
//     the comet is then at most A = sum_p GM_p a_p, a_p the lesser of
//     1 / (dMin_p - D)^2 + 1 / Rmin_p^2 (direct and indirect pulls, Rmin_p
//     the planet's least distance from the Sun) and, where the comet stays
//     within rMax < Rmin_p of the Sun, 2 rMax / (Rmin_p - rMax)^3 (their
//     sum through the gradient of y / |y|^3), and the Sun's pull differs
//     between two places D apart by at most k2 = 2 GM_sun / (rMin - D)^3
//     times D. The difference delta of the two paths starts at 0 with 0
//     velocity at E, so |delta(t)| <= u(t) with u'' = k2 u + A,
//     u(E) = u'(E) = 0, k2 and A those of each interval in turn (Gronwall's
//     comparison), valid while u < D; D is tried at 1e-7 AU, at multiples
//     of the u that gives from 1.1 to 3, then at 0.3 AU, and strayAu is u
//     at the span's ends at the first D that holds.
// Dates of the span outside the planets' years have the two-body orbit's
// places (sky::cometAt): the bound is that of the span's dates within them,
// exact (strayAu 0, clear) when there are none.
// Otherwise (outgassing, which the lists refuse, a path within 0.3 AU of
// the Sun, a bound over 0.3 AU) it is not bounded.
// A path bounded and clear has no impact (0.3 AU from the Sun, 0.001 AU
// from a planet: beyond their radii), and the lists take it as placed at
// every date of the span without integrating it. Argued and tested, not
// proven, for the integration's other two stops (perturbed/motion.h): its
// error control, which fails only below steps of 1e-9 day, where the
// pull's time scales there, sqrt(d^3 / GM), are at least 9 days from the
// Sun and 0.06 day from Jupiter; and its limit of segments, which the
// orbits of days meet, none of them clear (the bound holds only while the
// Sun's gradient, integrated as sqrt(2 GM / r^3) over the span, stays
// small): the tests' clear paths need at most 262 of the list's 1000 over
// ten years (screen_test).
//
// The planets are read at the grid's dates, kept in `planets` for every
// comet of the list. A finer stepShare gives a tighter bound for more
// samples: the lists take the coarse one first and the fine one for a
// comet the coarse one does not rule out.
struct PlanetSamples {
  perturbed::PlanetTable* table = nullptr;
  std::map<long, perturbed::PlanetPositions> at;  // by the date's days from J2000.0
};
inline constexpr double kPathSampleDays = 32.0;
inline constexpr double kCoarsePathStepShare = 0.2;
inline constexpr double kFinePathStepShare = 0.04;
PathBound pathBound(const sky::CometBody& comet, TtDays first, TtDays last, PlanetSamples& planets,
                    double stepShare = kCoarsePathStepShare);

// What the bounds tell of a comet on the night of the sky.
struct NightScreen {
  bool tooFaint = false;   // brightEnoughToSearch is false for certain
  bool neverHigh = false;  // its apparent altitude stays below settings.minAltitudeDeg all night, for certain
};

// The screen of the comet (its H and n known) on the night, with its path's
// bound over a span holding the night:
//   tooFaint: at each of brightEnoughToSearch's three moments the two-body
//   place (precise::astrometricPlace with the moment's observer, the orbit's
//   states from the quick solution as its source: within about 1e-12 AU
//   and 1e-12 rad of the exact place, far inside the 1e-9 magnitude and
//   the minute of arc below) gives delta and r; the perturbed ones are
//   within 1.01 strayAu of them (the light time moves by at most
//   strayAu / (c - v)), so that m1 is at least
//   H + 5 log10(delta - s) + 2.5 n log10(r -+ s), s = 1.01 strayAu; every one
//   above limit + 1.
//   neverHigh: the two-body declination at the night's first, middle and
//   last moments and at its quarters, each widened by what the comet can
//   move in between (its greatest speed and the observer's over the least
//   delta they allow; not screened where that is under half of delta), by
//   the perturbation (s / delta), and by the turn of the ICRS to the true
//   equator of date (20.1" a year from J2000.0 with 1' more for nutation,
//   aberration and light deflection); the comet culminates at most at
//   90 - |latitude - declination| geometric, 0.75 degree more with
//   refraction; that is below the minimum altitude (minimum altitudes of 0
//   degrees and above only).
NightScreen screenNight(const NightSky& sky, const sky::CometBody& comet, const PathBound& bound, double latitudeRad,
                        double limit);

}  // namespace cometpos::night
