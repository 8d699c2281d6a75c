#include "night/screen.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "perturbed/motion.h"
#include "precise/astrometric.h"

namespace cometpos::night {

namespace {

// Each planet's greatest speed about the Sun (at perihelion), AU/day, and its
// least distance from it, AU, with 10 % and 5 % to spare: eraPlan94's mean
// elements over 1000-3000 stay well within them.
constexpr std::array<double, perturbed::kPlanets> kPlanetSpeedAuPerDay = {
    0.0341 * 1.1, 0.0204 * 1.1, 0.0175 * 1.1, 0.0153 * 1.1, 0.00793 * 1.1, 0.00588 * 1.1, 0.00411 * 1.1,
    0.00318 * 1.1};
constexpr std::array<double, perturbed::kPlanets> kPlanetLeastDistanceAu = {
    0.3075 * 0.95, 0.7184 * 0.95, 0.9833 * 0.95, 1.3814 * 0.95, 4.9501 * 0.95, 9.0412 * 0.95, 18.2861 * 0.95,
    29.8104 * 0.95};

constexpr auto kPlanetCount = static_cast<std::size_t>(perturbed::kPlanets);

// The least distances from the Sun and from a planet at which a path is
// bounded, and clear of them, AU.
constexpr double kLeastSunDistanceAu = 0.3;
constexpr double kLeastPlanetDistanceAu = 0.001;

// The largest stray bounded, AU.
constexpr double kLargestStrayAu = 0.3;

// The most samples of a path.
constexpr long kMostSamples = 1000;

double norm(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

PathBound pathBound(const sky::CometBody& comet, double firstTt, double lastTt, PlanetSamples& planets) {
  PathBound bound;
  const precise::PreparedOrbit& orbit = comet.motion.orbit;
  if (!orbit.valid) return bound;
  const sky::PerturbedComet* integrated = comet.motion.perturbed.get();
  if (!integrated) {  // two-body motion: the orbit itself
    bound.bounded = true;
    bound.clear = true;
    return bound;
  }
  const perturbed::PerturbedMotion& motion = integrated->motion;
  const perturbed::Outgassing& outgassing = motion.model.outgassing;
  if (outgassing.a1 != 0.0 || outgassing.a2 != 0.0 || outgassing.a3 != 0.0) return bound;
  const double epoch = motion.epochTt.jd1 + motion.epochTt.jd2;
  const double from = std::min(epoch, firstTt - 1.0), to = std::max(epoch, lastTt);
  if (!(from >= perturbed::kPlanetsFirstJd && to <= perturbed::kPlanetsLastJd)) return bound;

  // The two-body path sampled on the grid from before `from` to after `to`:
  // its distances from the Sun and the planets at each date of the grid.
  // The comet's greatest speed: at perihelion, sqrt(GM (1 + e) / q). The
  // step: what moves it by a fifth of its least distance from the Sun,
  // a power of two from 1 to kPathSampleDays days.
  const double cometSpeed = std::sqrt(orbit.mu * (1.0 + orbit.e) / orbit.q);
  double h = kPathSampleDays;
  while (h > 1.0 && cometSpeed * h > 0.2 * orbit.q) h /= 2.0;
  const long firstIndex = static_cast<long>(std::floor((from - ERFA_DJ00) / h));
  const long lastIndex = static_cast<long>(std::ceil((to - ERFA_DJ00) / h));
  if (lastIndex - firstIndex > kMostSamples) return bound;
  struct Sample {
    double r;
    std::array<double, perturbed::kPlanets> d;
  };
  std::vector<Sample> samples;
  samples.reserve(static_cast<std::size_t>(lastIndex - firstIndex + 1));
  double anomaly = std::numeric_limits<double>::quiet_NaN();  // each solution started from the last
  for (long k = firstIndex; k <= lastIndex; ++k) {
    const TwoPartJd tt{ERFA_DJ00, h * static_cast<double>(k)};
    const std::optional<precise::StateVector> state =
        precise::heliocentricJ2000EquatorialAfterPerihelion(orbit, precise::daysFromPerihelion(orbit, tt), anomaly);
    if (!state) return bound;
    auto [sample, added] = planets.at.try_emplace(std::lround(h * static_cast<double>(k)));
    if (added) perturbed::planetPositions(*planets.table, tt, sample->second);
    const perturbed::PlanetPositions& at = sample->second;
    Sample here{norm(state->position), {}};
    for (std::size_t p = 0; p < kPlanetCount; ++p) {
      const double d[3] = {state->position[0] - at[p][0], state->position[1] - at[p][1],
                           state->position[2] - at[p][2]};
      here.d[p] = norm(d);
    }
    samples.push_back(here);
  }

  // Between two dates of the grid a distance falls at most by what the two
  // bodies move in half a step; the bound u of the stray is carried from the
  // epoch outwards interval by interval, the pull and the Sun's gradient at
  // their greatest in each: u'' = k2 u + A gives, over L days from (u, u'),
  // (u + A / k2) cosh(kL) + u' sinh(kL) / k - A / k2, k = sqrt(k2).
  const std::size_t intervals = samples.size() - 1;
  const std::size_t epochInterval =
      std::min(intervals - 1,
               static_cast<std::size_t>(std::floor((epoch - ERFA_DJ00) / h) - static_cast<double>(firstIndex)));
  // D first nearly 0, for an estimate of u; then twice that, then the largest.
  double tried[3] = {1e-7, 0.0, kLargestStrayAu};
  for (int attempt = 0; attempt < 3; ++attempt) {
    const double d = tried[attempt];
    if (attempt == 1 && !(d > tried[0] && d < kLargestStrayAu)) continue;
    bool clear = true, holds = true;
    // The pull and the Sun's gradient over interval i (false: not bounded).
    const auto forces = [&](std::size_t i, double& pull, double& k2) {
      const double r = std::min(samples[i].r, samples[i + 1].r) - cometSpeed * h / 2 - d;
      if (!(r > kLeastSunDistanceAu)) return false;
      pull = 0.0;
      for (std::size_t p = 0; p < kPlanetCount; ++p) {
        const double near = std::min(samples[i].d[p], samples[i + 1].d[p]) -
                            (cometSpeed + kPlanetSpeedAuPerDay[p]) * h / 2 - d;
        if (!(near > kLeastPlanetDistanceAu)) clear = false;
        const double gm = motion.model.planetGm[p];
        if (gm == 0.0) continue;
        if (!(near > 0.0)) return false;
        pull += gm * (1.0 / (near * near) + 1.0 / (kPlanetLeastDistanceAu[p] * kPlanetLeastDistanceAu[p]));
      }
      k2 = 2.0 * perturbed::kSunGm / (r * r * r);
      return true;
    };
    const auto carry = [](double& u, double& v, double pull, double k2, double days) {
      const double k = std::sqrt(k2), c = std::cosh(k * days), sn = std::sinh(k * days), w = u + pull / k2;
      const double next = w * c + v * sn / k - pull / k2;
      v = w * k * sn + v * c;
      u = next;
    };
    double worst = 0.0;
    for (const int direction : {1, -1}) {
      double u = 0.0, v = 0.0;
      for (std::size_t i = epochInterval; holds && i < intervals; i += static_cast<std::size_t>(direction)) {
        double pull = 0.0, k2 = 0.0;
        if (!forces(i, pull, k2)) {
          holds = false;
          break;
        }
        const double start = ERFA_DJ00 + h * static_cast<double>(firstIndex + static_cast<long>(i));
        const double days = i != epochInterval ? h : direction > 0 ? start + h - epoch : epoch - start;
        carry(u, v, pull, k2, std::max(days, 0.0));
        if (i == 0 && direction < 0) break;
      }
      worst = std::max(worst, u);
    }
    const double u = worst + 1e-9;  // 1e-9: the fit's error
    if (holds && u < d) {
      bound.bounded = true;
      bound.strayAu = u;
      bound.clear = clear;
      return bound;
    }
    if (!holds) break;
    if (attempt == 0) tried[1] = 2.0 * u;
  }
  return bound;
}

NightScreen screenNight(const NightSky& sky, const sky::CometBody& comet, const PathBound& bound, double latitudeRad,
                        double limit) {
  NightScreen screen;
  const std::size_t n = sky.frames.size();
  if (!bound.bounded || n < 4 || !comet.absoluteMagnitude || !comet.slope) return screen;
  const precise::PreparedOrbit& orbit = comet.motion.orbit;
  const double s = 1.01 * bound.strayAu;
  const double h = *comet.absoluteMagnitude, slope = *comet.slope;

  // m1 at brightEnoughToSearch's moments.
  bool faint = true;
  for (const std::size_t k : {std::size_t{1}, n / 2, n - 2}) {
    const auto place = precise::astrometricPlace(orbit, sky.frames[k].at.tt, sky.frames[k].observer);
    if (!place || !(place->deltaAu - s > 0.0) || !(place->rAu - s > 0.0)) {
      faint = false;
      break;
    }
    const double r = slope >= 0.0 ? place->rAu - s : place->rAu + s;
    const double m1 = precise::totalMagnitude(h, slope, place->deltaAu - s, r);
    if (!(m1 > limit + 1.0 + 1e-9)) {
      faint = false;
      break;
    }
  }
  screen.tooFaint = faint;
  if (faint || sky.settings.minAltitudeDeg < 0.0) return screen;

  // The declination over the night, at five moments and in between.
  const double cometSpeed = std::sqrt(orbit.mu * (1.0 + orbit.e) / orbit.q);
  const double observerSpeed = 0.0178;  // AU/day: the Earth's greatest, with the site's turn
  const std::size_t moments[] = {0, n / 4, n / 2, (3 * n) / 4, n - 1};
  const double years = std::fabs(sky.frames[n / 2].at.tt.jd1 + sky.frames[n / 2].at.tt.jd2 - ERFA_DJ00) / 365.25;
  const double frameTurnRad = (20.1 * years + 60.0) * ERFA_DAS2R;
  double leastDistanceRad = HUGE_VAL;  // |latitude - declination|
  for (std::size_t i = 0; i < 5; ++i) {
    const sky::SkyFrame& frame = sky.frames[moments[i]];
    const auto place = precise::astrometricPlace(orbit, frame.at.tt, frame.observer);
    if (!place || !(place->deltaAu - s > 0.0)) return screen;
    // Half the days to the neighbouring moments, the farther of the two.
    const double t = frame.at.tt.jd1 + frame.at.tt.jd2;
    double reach = 0.0;
    for (const std::size_t j : {moments[i == 0 ? 0 : i - 1], moments[i == 4 ? 4 : i + 1]}) {
      const double u = sky.frames[j].at.tt.jd1 + sky.frames[j].at.tt.jd2;
      reach = std::max(reach, std::fabs(u - t) / 2);
    }
    // The direction turns by at most the relative speed over the least
    // distance in the time, delta - s - (relative speed) reach.
    const double moved = (cometSpeed + observerSpeed) * reach;
    const double nearest = place->deltaAu - s - moved;
    if (!(nearest > 0.5 * place->deltaAu)) return screen;
    const double moveRad = moved / nearest;
    const double strayRad = std::asin(std::min(1.0, s / place->deltaAu));
    const double widen = moveRad + strayRad + frameTurnRad;
    const double distance = std::fabs(latitudeRad - place->decRad) - widen;
    leastDistanceRad = std::min(leastDistanceRad, std::max(distance, 0.0));
  }
  const double highestDeg = 90.0 - leastDistanceRad * ERFA_DR2D + 0.75;
  screen.neverHigh = highestDeg < sky.settings.minAltitudeDeg;
  return screen;
}

}  // namespace cometpos::night
