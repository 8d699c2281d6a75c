#include "night/screen.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <array>
#include <cmath>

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

// The least distances from the Sun and from a planet at which a path is
// bounded, and clear of them, AU.
constexpr double kLeastSunDistanceAu = 0.3;
constexpr double kLeastPlanetDistanceAu = 0.001;

// The most samples of a path, and the longest step between them, days.
constexpr int kMostSamples = 200;
constexpr double kLongestSampleStepDays = 4.0;

double norm(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

PathBound pathBound(const sky::CometBody& comet, double firstTt, double lastTt, perturbed::PlanetTable& planets) {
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
  const double longest = std::max(epoch - from, to - epoch);  // T, days

  // The two-body path sampled: its least distances from the Sun and the planets.
  const int steps = std::clamp(static_cast<int>(std::ceil((to - from) / kLongestSampleStepDays)), 1, kMostSamples);
  const double h = (to - from) / steps;
  // The comet's greatest speed: at perihelion, sqrt(GM (1 + e) / q).
  const double cometSpeed = std::sqrt(orbit.mu * (1.0 + orbit.e) / orbit.q);
  double rMin = HUGE_VAL;
  std::array<double, perturbed::kPlanets> dMin;
  dMin.fill(HUGE_VAL);
  perturbed::PlanetPositions at;
  for (int k = 0; k <= steps; ++k) {
    const TwoPartJd tt{from, h * k};
    const std::optional<precise::StateVector> state = precise::heliocentricJ2000Equatorial(orbit, tt);
    if (!state) return bound;
    rMin = std::min(rMin, norm(state->position));
    perturbed::planetPositions(planets, tt, at);
    for (int p = 0; p < perturbed::kPlanets; ++p) {
      const double d[3] = {state->position[0] - at[p][0], state->position[1] - at[p][1],
                           state->position[2] - at[p][2]};
      dMin[p] = std::min(dMin[p], norm(d));
    }
  }
  rMin -= cometSpeed * h / 2;
  for (int p = 0; p < perturbed::kPlanets; ++p) dMin[p] -= (cometSpeed + kPlanetSpeedAuPerDay[p]) * h / 2;

  for (const double d : {1e-4, 1e-3, 1e-2, 0.1, 0.3}) {
    if (!(rMin - d > kLeastSunDistanceAu)) break;
    double pull = 0.0;  // A, AU/day^2
    bool clearOfPlanets = true;
    for (int p = 0; p < perturbed::kPlanets; ++p) {
      const double gm = motion.model.planetGm[p];
      const double near = dMin[p] - d;
      if (!(near > kLeastPlanetDistanceAu)) clearOfPlanets = false;
      if (gm == 0.0) continue;
      if (!(near > 0.0)) {
        pull = HUGE_VAL;
        break;
      }
      pull += gm * (1.0 / (near * near) + 1.0 / (kPlanetLeastDistanceAu[p] * kPlanetLeastDistanceAu[p]));
    }
    if (!std::isfinite(pull)) break;
    const double r = rMin - d;
    const double k2 = 2.0 * perturbed::kSunGm / (r * r * r);
    const double u = pull / k2 * (std::cosh(std::sqrt(k2) * longest) - 1.0) + 1e-9;  // 1e-9: the fit's error
    if (u < d) {
      bound.bounded = true;
      bound.strayAu = u;
      bound.clear = clearOfPlanets;
      return bound;
    }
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
  const double observerSpeed = 0.0176;  // AU/day: the Earth's greatest, with the site's turn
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
    const double moveRad = (cometSpeed + observerSpeed) * reach / (place->deltaAu - s);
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
