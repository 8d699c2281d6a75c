// The lists' screen against what it stands in for: the bound of a path
// against its integration, and a comet ruled out against its full places
// (brightEnoughToSearch, the night's windows), over comets spread as the
// MPC's file spreads them, on nights at an epoch and a year from it.
#include <gtest/gtest.h>

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "night/screen.h"
#include "night/tonight.h"
#include "perturbed/motion.h"
#include "tests/night/night_cases.h"

namespace cometpos::night {
namespace {

using namespace cases;

// Comets as bench/night/synthetic_comets.py makes them, osculating at the
// epoch 2025 January 1 (`years` later if given): two thirds short period,
// the rest near-parabolic.
std::vector<ListedComet> syntheticComets(int count, unsigned seed, int years = 0) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::lognormal_distribution<double> far(1.0, 0.7);
  std::normal_distribution<double> hs(11.5, 2.8), ns(3.5, 1.0);
  std::vector<ListedComet> comets;
  for (int k = 0; k < count; ++k) {
    const bool periodic = u(random) < 0.65;
    const double q = periodic ? 0.8 + 4.2 * u(random) : (u(random) < 0.8 ? far(random) : 0.3 + 0.7 * u(random));
    const double e = periodic ? 0.2 + 0.5 * u(random) : 0.98 + 0.025 * u(random);
    const int year = periodic ? 2021 + static_cast<int>(10 * u(random)) : 2022 + static_cast<int>(7 * u(random));
    const double i = periodic ? 35.0 * u(random) : 180.0 * u(random);
    ListedComet c;
    c.name = "synthetic " + std::to_string(k);
    c.elements = elementsOf(year + years, 1 + static_cast<int>(12 * u(random)), 1.0 + 27.9 * u(random), q, e,
                            360.0 * u(random), 360.0 * u(random), i);
    c.absoluteMagnitude = std::clamp(hs(random), 3.0, 18.0);
    c.slope = std::clamp(ns(random), 1.0, 6.0);
    c.epochTt = TwoPartJd{kDayZeroJd + daysOfDate(2025 + years, 1, 1), 0.0};  // 2025 January 1, 0h TT
    comets.push_back(c);
  }
  return comets;
}

// Hard comets for the bounds: sungrazing orbits (perihelia 0.31 and 0.35 AU
// a month from the epoch), and orbits in Jupiter's plane (or `planet`'s) whose perihelion
// lies `offsetsAu` beyond Jupiter's place (eraPlan94; or that of `planet`,
// eraPlan94's number) at the moment of perihelion, so that they pass the
// planet about that far; H 10, n 4.
std::vector<ListedComet> hardComets(double epoch, std::initializer_list<double> offsetsAu, int planet = 5,
                                    std::initializer_list<double> passDays = {20.0, 200.0}) {
  std::vector<ListedComet> comets;
  const auto add = [&](std::string name, double perihelionJd, double q, double e, double peri, double node,
                       double incl) {
    int year = 0, month = 0, day = 0;
    double fraction = 0.0;
    eraJd2cal(perihelionJd, 0.0, &year, &month, &day, &fraction);
    ListedComet c;
    c.name = std::move(name);
    c.elements = elementsOf(year, month, day + fraction, q, e, peri, node, incl);
    c.absoluteMagnitude = 10.0;
    c.slope = 4.0;
    c.epochTt = TwoPartJd{epoch, 0.0};
    comets.push_back(c);
  };
  for (const double q : {0.31, 0.35}) {
    for (const double e : {0.7, 0.99, 1.0}) {
      add("sungrazer q " + std::to_string(q) + " e " + std::to_string(e), epoch + 30.0, q, e, 80.0, 10.0, 30.0);
    }
  }
  // The planet's state on the J2000 ecliptic at perihelion, and the plane it moves in.
  for (const double days : passDays) {
    double pv[2][3];
    int status = eraPlan94(epoch + days, 0.0, planet, pv);
    EXPECT_EQ(status, 0);
    const double eps = 84381.406 * ERFA_DAS2R, c = std::cos(eps), sn = std::sin(eps);
    double r[3] = {pv[0][0], c * pv[0][1] + sn * pv[0][2], -sn * pv[0][1] + c * pv[0][2]};
    double v[3] = {pv[1][0], c * pv[1][1] + sn * pv[1][2], -sn * pv[1][1] + c * pv[1][2]};
    double h[3];
    eraPxp(r, v, h);
    const double incl = std::acos(h[2] / eraPm(h)), node = std::atan2(h[0], -h[1]);
    const double argument = std::atan2(r[2] / std::sin(incl), r[0] * std::cos(node) + r[1] * std::sin(node));
    for (const double offset : offsetsAu) {
      for (const double e : {0.3, 0.9}) {
        const std::string passed = planet == 5 ? "Jupiter" : "planet " + std::to_string(planet);
        add(passed + " pass " + std::to_string(offset) + " e " + std::to_string(e) + " day " + std::to_string(days),
            epoch + days, eraPm(r) + offset, e, eraAnp(argument) * ERFA_DR2D, eraAnp(node) * ERFA_DR2D,
            incl * ERFA_DR2D);
      }
    }
  }
  return comets;
}

TEST(PathBound, CoversTheIntegrationsStrayFromTheTwoBodyOrbit) {
  const auto planets = std::make_shared<perturbed::PlanetTable>();
  PlanetSamples samples{planets.get(), {}};
  const double epoch = 2460676.5;
  std::vector<ListedComet> comets = syntheticComets(60, 39);
  for (ListedComet& hard : hardComets(epoch, {0.05, 0.2, 0.5})) comets.push_back(std::move(hard));
  int bounded = 0, checked = 0;
  double closest = HUGE_VAL;  // the least ratio of bound to stray met
  for (const double days : {-300.0, 1.0, 30.0, 365.0}) {
    for (const ListedComet& listed : comets) {
      int far = 0;
      const TtDays at(epoch - kDayZeroJd + days);
      const sky::CometBody body = listedBody(listed, at, at, MotionSettings{}, planets, far);
      const PathBound bound = pathBound(body, at, at + 0.5, samples);
      if (!bound.bounded) continue;
      ASSERT_TRUE(body.motion.perturbed) << listed.name;
      ++bounded;
      // The integration and the orbit at dates through the whole stretch from the epoch.
      for (int k = 0; k <= 40; ++k) {
        const TwoPartJd tt{epoch, (days + 0.5) * k / 40.0};
        const perturbed::MotionState state = perturbed::motionAt(body.motion.perturbed->motion, tt);
        ASSERT_TRUE(state.state) << listed.name;
        const auto twoBody = precise::heliocentricJ2000Equatorial(body.motion.orbit, tt);
        ASSERT_TRUE(twoBody);
        double d2 = 0.0;
        for (int i = 0; i < 3; ++i) d2 += std::pow(state.state->position[i] - twoBody->position[i], 2);
        const double stray = std::sqrt(d2);
        EXPECT_LE(stray, bound.strayAu) << listed.name << " day " << (days + 0.5) * k / 40.0;
        if (stray > 1e-8) closest = std::min(closest, bound.strayAu / stray);
        ++checked;
      }
    }
  }
  std::printf("paths bounded: %d of %zu, %d dates; the bound at least %.1f times the stray\n", bounded,
              4 * comets.size(), checked, closest);
  EXPECT_GT(bounded, static_cast<int>(comets.size()));  // most, not a corner
}

// A comet sent through Venus's or Jupiter's neighbourhood (0.0005 AU at
// perihelion, half a day after its epoch, by eraPlan94 and its own two-body
// path, measured here) is never called clear: its path comes within the 0.001 AU the lists keep from each planet. (So
// near, the least distance of the path's intervals reaches zero and the
// bound does not hold either.)
TEST(PathBound, APathThroughAPlanetsNeighbourhoodIsNotClear) {
  const auto planets = std::make_shared<perturbed::PlanetTable>();
  PlanetSamples samples{planets.get(), {}};
  const double epoch = 2460676.5;
  int passes = 0;
  for (const int planet : {2, 5}) {
    for (const ListedComet& listed : hardComets(epoch, {0.0005}, planet, {0.5})) {
      if (listed.name.find(" pass ") == std::string::npos) continue;
      const double perihelion = epoch + 0.5;
      int far = 0;
      const TtDays at(perihelion - 0.25 - kDayZeroJd);
      const sky::CometBody body = listedBody(listed, at, at, MotionSettings{}, planets, far);
      // The least distance from the planet of the two-body path, each minute of
      // the day of perihelion.
      double least = HUGE_VAL;
      for (int k = -720; k <= 720; ++k) {
        const TwoPartJd tt{perihelion, k / 1440.0};
        const auto comet = precise::heliocentricJ2000Equatorial(body.motion.orbit, tt);
        ASSERT_TRUE(comet);
        double pv[2][3];
        ASSERT_EQ(eraPlan94(tt.jd1, tt.jd2, planet, pv), 0);
        double d2 = 0.0;
        for (int i = 0; i < 3; ++i) d2 += std::pow(comet->position[i] - pv[0][i], 2);
        least = std::min(least, std::sqrt(d2));
      }
      ASSERT_LT(least, 0.001) << listed.name;
      ++passes;
      const PathBound bound = pathBound(body, at, at + 0.5, samples);
      EXPECT_FALSE(bound.bounded && bound.clear) << listed.name << ", two-body pass " << least << " AU";
    }
  }
  EXPECT_EQ(passes, 4);
}

// A comet the screen rules out is one the lists would not keep: too faint
// for brightEnoughToSearch at each of its moments, or without a window.
TEST(NightScreen, WhatItRulesOutTheFullPlacesRuleOut) {
  const auto planets = std::make_shared<perturbed::PlanetTable>();
  PlanetSamples samples{planets.get(), {}};
  const std::vector<ListedComet> comets = syntheticComets(150, 1);
  const double limit = 12.0;
  int faint = 0, low = 0, searched = 0;
  // The file's comets on its epoch's night and a year later, and moved on
  // to an epoch of 3000 January 1, the planets' last day, on a night after
  // it (the two-body orbit's places: sky::cometAt).
  const std::vector<ListedComet> later = syntheticComets(150, 1, 975);
  const struct {
    const std::vector<ListedComet>& file;
    double date;
  } nights[] = {{comets, daysOfDate(2025, 1, 1)}, {comets, daysOfDate(2026, 1, 1)}, {later, daysOfDate(3000, 1, 5)}};
  for (const Site& site : {siteAt(48.21, 16.37, 200.0), siteAt(-33.93, 18.42)}) {
    for (const auto& [file, date] : nights) {
      sky::Viewpoint view = sky::siteViewpoint(site);
      NightSky sky = prepareNightSky(view, nightOf(CivilDay(date), site), NightSettings{});
      const TtDays first = ttDaysOf(sky.frames.front().at), last = ttDaysOf(sky.frames.back().at);
      for (const ListedComet& listed : file) {
        int far = 0;
        const sky::CometBody body = listedBody(listed, first, last, MotionSettings{}, planets, far);
        const PathBound bound = pathBound(body, first, last, samples);
        const NightScreen screen = screenNight(sky, body, bound, site.latitudeRad, limit);
        ++searched;
        if (screen.tooFaint) {
          ++faint;
          EXPECT_FALSE(brightEnoughToSearch(sky, body, limit)) << listed.name;
        }
        if (screen.neverHigh) {
          ++low;
          const CometWindows found = cometWindows(sky, body);
          EXPECT_TRUE(found.windows.empty()) << listed.name;
          EXPECT_FALSE(found.reachesMinAltitude) << listed.name;
        }
        if (bound.clear && (screen.tooFaint || screen.neverHigh)) {
          EXPECT_TRUE(placedAtTheNightsEnds(sky, body)) << listed.name;
        }
      }
    }
  }
  std::printf("of %d comets' nights: %d ruled too faint, %d never high enough\n", searched, faint, low);
  EXPECT_GT(faint, searched / 2);  // the file's faint majority
  EXPECT_GT(low, 0);
}

// At the limits the screen must keep what the full places keep: each comet
// (the file's kind, and sungrazers and Jupiter's passes) made just bright
// enough for brightEnoughToSearch by bisection of its H, and each night's
// minimum altitude raised to just below what the comet reaches
// (cometWindows), neither too faint nor never high enough.
TEST(NightScreen, AtTheLimitsItKeepsWhatTheFullPlacesKeep) {
  const auto planets = std::make_shared<perturbed::PlanetTable>();
  PlanetSamples samples{planets.get(), {}};
  const double epoch = 2460676.5;
  std::vector<ListedComet> comets = syntheticComets(40, 5);
  for (ListedComet& hard : hardComets(epoch, {0.02, 0.1})) comets.push_back(std::move(hard));
  const double limit = 12.0;
  int bright = 0, high = 0;
  for (const Site& site : {siteAt(48.21, 16.37, 200.0), siteAt(-33.93, 18.42)}) {
    for (const double date : {daysOfDate(2025, 1, 1), daysOfDate(2025, 2, 1)}) {
      sky::Viewpoint view = sky::siteViewpoint(site);
      const NightSky sky = prepareNightSky(view, nightOf(CivilDay(date), site), NightSettings{});
      const TtDays first = ttDaysOf(sky.frames.front().at), last = ttDaysOf(sky.frames.back().at);
      for (const ListedComet& listed : comets) {
        int far = 0;
        sky::CometBody body = listedBody(listed, first, last, MotionSettings{}, planets, far);
        const PathBound bound = pathBound(body, first, last, samples);
        if (!bound.bounded) continue;
        // The faintest H the full places search, to 1e-6 magnitudes.
        double lo = -30.0, hi = 40.0;
        body.absoluteMagnitude = lo;
        if (!brightEnoughToSearch(sky, body, limit)) continue;
        while (hi - lo > 1e-6) {
          body.absoluteMagnitude = 0.5 * (lo + hi);
          (brightEnoughToSearch(sky, body, limit) ? lo : hi) = *body.absoluteMagnitude;
        }
        body.absoluteMagnitude = lo;
        EXPECT_FALSE(screenNight(sky, body, bound, site.latitudeRad, limit).tooFaint) << listed.name;
        ++bright;
        // The highest minimum altitude the comet reaches in the night, to 1e-4 degrees.
        NightSky at = sky;
        const auto reaches = [&](double minimumDeg) {
          at.settings.minAltitudeDeg = minimumDeg;
          return cometWindows(at, body).reachesMinAltitude;
        };
        if (!reaches(0.0)) continue;
        lo = 0.0, hi = 90.0;
        while (hi - lo > 1e-4) (reaches(0.5 * (lo + hi)) ? lo : hi) = 0.5 * (lo + hi);
        at.settings.minAltitudeDeg = lo;
        EXPECT_FALSE(screenNight(at, body, bound, site.latitudeRad, limit).neverHigh) << listed.name << " " << lo;
        ++high;
      }
    }
  }
  std::printf("at the magnitude limit: %d comets' nights, at the altitude limit: %d\n", bright, high);
  EXPECT_GT(bright, 100);
  EXPECT_GT(high, 100);
}

// The lists take a comet whose path is bounded and clear as placed at every
// date of the span without integrating it: an impact is ruled out by the
// distances (0.3 AU from the Sun, 0.001 AU from a planet, beyond their
// radii), and the integration's error control and its limit of segments are
// met only by paths close to the Sun or a planet or orbits of days. Orbits
// at the edge of what the bound holds (perihelia from 0.31 AU, circular to
// parabolic, flat and steep, out to Jupiter) and the file's comets over ten
// years: each clear path is placed at every date and needs less than half
// the list's segments.
TEST(PathBound, AClearPathIsPlacedAllAlongWithinTheListsSegments) {
  const auto planets = std::make_shared<perturbed::PlanetTable>();
  PlanetSamples samples{planets.get(), {}};
  const double epoch = 2460676.5;  // 2025 January 1, 0h TT
  std::vector<ListedComet> comets = syntheticComets(60, 7);
  for (const double q : {0.31, 0.4, 1.0, 4.9}) {
    for (const double e : {0.0, 0.5, 0.9, 1.0}) {
      for (const double incl : {0.5, 60.0}) {
        ListedComet c;
        c.name = "edge q " + std::to_string(q) + " e " + std::to_string(e) + " i " + std::to_string(incl);
        c.elements = elementsOf(2025, 3, 1.0, q, e, 0.0, 100.0, incl);
        c.absoluteMagnitude = 15.0;
        c.slope = 4.0;
        c.epochTt = TwoPartJd{epoch, 0.0};
        comets.push_back(c);
      }
    }
  }
  int clear = 0;
  std::size_t most = 0;  // the most segments a clear path needed
  for (const double days : {-400.0, 365.0, kListIntegrationDays - 1.0}) {
    for (const ListedComet& listed : comets) {
      int far = 0;
      const TtDays first(epoch - kDayZeroJd + days), last = first + 0.5;
      const sky::CometBody body = listedBody(listed, first, last, MotionSettings{}, planets, far);
      const PathBound bound = pathBound(body, first, last, samples);
      ASSERT_TRUE(body.motion.perturbed) << listed.name;
      if (!bound.clear) continue;
      ++clear;
      perturbed::PerturbedMotion& motion = body.motion.perturbed->motion;
      for (int k = 0; k <= 40; ++k) {
        const perturbed::MotionState state = perturbed::motionAt(motion, TwoPartJd{epoch, (days + 0.5) * k / 40.0});
        ASSERT_TRUE(state.state) << listed.name << " day " << days << ": " << state.reason;
      }
      most = std::max({most, motion.forward.segments.size(), motion.backward.segments.size()});
    }
  }
  std::printf("clear paths: %d; the most segments one needed: %zu of %zu\n", clear, most, kListSegments);
  EXPECT_GT(clear, static_cast<int>(comets.size()));
  EXPECT_LT(most, kListSegments / 2);  // 262 measured: ten years of a short period
}

}  // namespace
}  // namespace cometpos::night
