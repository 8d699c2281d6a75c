#include "night/screen.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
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

// The largest stray bounded, AU, and the multiples of the first estimate
// of the stray tried below it.
constexpr double kLargestStrayAu = 0.3;
constexpr std::array<double, 5> kStrayFactors = {1.1, 1.3, 1.6, 2.0, 3.0};

// What a sample of the two-body path may be off the orbit, AU: far above
// the quick solution's error (precise/orbit.h).
constexpr double kSampleErrorAu = 1e-9;

// The most samples of a path, the shortest interval halving makes, days,
// and the most halvings of one interval of the grid (32 days to 1/16).
constexpr long kMostSamples = 2000;
constexpr double kLeastSampleDays = 1.0 / 16.0;
constexpr int kMostHalvings = 9;

double norm(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The two-body orbit's places for the screen: its states by the quick
// solution (precise/orbit.h), read once a place at the light time carried
// from the last place (precise::astrometricPlace's source), each solution
// started from the last one's anomaly.
struct QuickOrbit {
  const precise::PreparedOrbit* orbit;
  double anomaly = std::numeric_limits<double>::quiet_NaN();
  double lightTimeDays = 0.0;
};

std::optional<precise::StateVector> quickStateAt(void* source, TwoPartJd tt) {
  QuickOrbit& quick = *static_cast<QuickOrbit*>(source);
  return precise::quickHeliocentricJ2000EquatorialAfterPerihelion(
      *quick.orbit, precise::daysFromPerihelion(*quick.orbit, tt), quick.anomaly);
}

std::optional<precise::AstrometricPlace> quickPlace(QuickOrbit& quick, const sky::SkyFrame& frame) {
  auto place = precise::astrometricPlace(precise::HeliocentricSource{quickStateAt, &quick}, frame.at.tt,
                                         frame.observer, quick.lightTimeDays);
  if (place) quick.lightTimeDays = place->lightTimeDays;
  return place;
}

}  // namespace

PathBound pathBound(const sky::CometBody& comet, TtDays first, TtDays last, PlanetSamples& planets,
                    double stepShare) {
  PathBound bound;
  const precise::PreparedOrbit& orbit = comet.motion.orbit;
  if (!orbit.valid) return bound;
  const sky::PerturbedComet* integrated = comet.motion.perturbed.get();
  if (!integrated) {  // two-body motion: the orbit itself
    bound.bounded = true;
    bound.clear = true;
    return bound;
  }
  // A date outside the planets' years has the two-body orbit's place
  // (sky::cometAt): only the span's dates within them are bounded.
  // TT Julian dates from here on.
  const double firstTt = std::max(kDayZeroJd + first.days, perturbed::kPlanetsFirstJd);
  const double lastTt = std::min(kDayZeroJd + last.days, perturbed::kPlanetsLastJd);
  if (!(firstTt <= lastTt)) {
    bound.bounded = !std::isnan(firstTt) && !std::isnan(lastTt);
    bound.clear = bound.bounded;
    return bound;
  }
  const perturbed::PerturbedMotion& motion = integrated->motion;
  if (!perturbed::gravityAlone(motion.model)) return bound;
  const perturbed::PlanetGravity* gravity = motion.model.planetGravity();
  const double epoch = motion.epochTt.jd1 + motion.epochTt.jd2;
  // The light time's day before the span may reach a day before the years:
  // the integration goes kReachBeyondPlanetsDays beyond them.
  const double from = std::min(epoch, firstTt - 1.0), to = std::max(epoch, lastTt);
  if (!(from >= perturbed::kPlanetsFirstJd - 1.0 && to <= perturbed::kPlanetsLastJd)) return bound;

  // The two-body path sampled from before `from` to after `to` on a grid of
  // kPathSampleDays aligned to J2000.0, each interval halved as told below:
  // its distances from the Sun and the planets at each sample. The comet's
  // greatest speed: at perihelion, sqrt(GM (1 + e) / q).
  const double cometSpeed = std::sqrt(orbit.mu * (1.0 + orbit.e) / orbit.q);
  const double h = kPathSampleDays;
  const long firstIndex = static_cast<long>(std::floor((from - ERFA_DJ00) / h));
  const long lastIndex = static_cast<long>(std::ceil((to - ERFA_DJ00) / h));
  if (lastIndex - firstIndex >= kMostSamples) return bound;
  struct Sample {
    double t;  // days from J2000.0
    double r;
    std::array<double, perturbed::kPlanets> d;
  };
  // Each solution started from the last one's universal anomaly carried to
  // the new date at its rate there, 1 / r.
  double anomaly = std::numeric_limits<double>::quiet_NaN(), lastT = 0.0, lastR = 1.0;
  const auto sampleAt = [&](double t, const perturbed::PlanetPositions& at) -> std::optional<Sample> {
    anomaly += (t - lastT) / lastR;
    const std::optional<precise::StateVector> state = precise::quickHeliocentricJ2000EquatorialAfterPerihelion(
        orbit, precise::daysFromPerihelion(orbit, TwoPartJd{ERFA_DJ00, t}), anomaly);
    if (!state) return std::nullopt;
    Sample here{t, norm(state->position), {}};
    lastT = t;
    lastR = here.r;
    for (std::size_t p = 0; p < kPlanetCount; ++p) {
      const double d[3] = {state->position[0] - at[p][0], state->position[1] - at[p][1],
                           state->position[2] - at[p][2]};
      here.d[p] = norm(d);
    }
    return here;
  };
  // The comet's greatest speed between two samples: the two-body path's
  // speed, sqrt(2 GM / r - GM / a), is greatest where r is least, and r
  // falls by at most what the perihelion speed covers in half the interval
  // below the mean of its ends (as any distance does: see `least`).
  const auto speedBetween = [&](const Sample& a, const Sample& b) {
    const double r = std::max(orbit.q, 0.5 * (a.r + b.r - cometSpeed * (b.t - a.t)));
    return std::min(cometSpeed, std::sqrt(std::max(0.0, 2.0 * orbit.mu / r - orbit.beta)));
  };
  // The least a distance gets between two samples, from its values at
  // them and the greatest speed v at which it changes: d(t) >= d0 - v (t -
  // t0) and d(t) >= d1 - v (t1 - t), so d >= (d0 + d1 - v (t1 - t0)) / 2.
  const auto least = [](double d0, double d1, double speed, double days) { return 0.5 * (d0 + d1 - speed * days); };
  // An interval is halved, down to kLeastSampleDays, while the comet covers
  // more than stepShare of its least distance from the Sun in it, or a
  // planet's least distance from the comet so told falls below half the
  // mean of its ends.
  std::vector<Sample> samples;
  samples.reserve(static_cast<std::size_t>(lastIndex - firstIndex + 1));
  const auto needsHalving = [&](const Sample& a, const Sample& b) {
    const double days = b.t - a.t, speed = speedBetween(a, b);
    if (days <= kLeastSampleDays) return false;
    if (speed * days > stepShare * std::min(a.r, b.r)) return true;
    for (std::size_t p = 0; p < kPlanetCount; ++p) {
      if (!gravity || gravity->gm[p] == 0.0) continue;
      const double mean = 0.5 * (a.d[p] + b.d[p]);
      if (least(a.d[p], b.d[p], speed + kPlanetSpeedAuPerDay[p], days) < 0.5 * mean) return true;
    }
    return false;
  };
  // Appends the samples after `a` up to `b` (b included), halving as told.
  const auto fill = [&](const auto& self, const Sample& a, const Sample& b, int depth) -> bool {
    if (depth < kMostHalvings && needsHalving(a, b)) {
      if (samples.size() >= static_cast<std::size_t>(kMostSamples)) return false;
      const double t = 0.5 * (a.t + b.t);
      perturbed::PlanetPositions at;
      perturbed::planetPositions(*planets.table, TwoPartJd{ERFA_DJ00, t}, at);
      const std::optional<Sample> middle = sampleAt(t, at);
      if (!middle) return false;
      return self(self, a, *middle, depth + 1) && self(self, *middle, b, depth + 1);
    }
    samples.push_back(b);
    return true;
  };
  for (long k = firstIndex; k <= lastIndex; ++k) {
    const double t = h * static_cast<double>(k);
    auto [sample, added] = planets.at.try_emplace(std::lround(t));
    if (added) perturbed::planetPositions(*planets.table, TwoPartJd{ERFA_DJ00, t}, sample->second);
    const std::optional<Sample> here = sampleAt(t, sample->second);
    if (!here) return bound;
    if (samples.empty()) {
      samples.push_back(*here);
    } else if (!fill(fill, Sample(samples.back()), *here, 0)) {
      return bound;
    }
  }

  // Each interval's least distances from the Sun and the planets and its
  // greatest from the Sun, for a path D from the two-body one less D, more D.
  struct Span {
    double days, leastR, farthestR;
    std::array<double, perturbed::kPlanets> near;
  };
  std::vector<Span> spans;
  spans.reserve(samples.size());
  for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
    const Sample& a = samples[i];
    const Sample& b = samples[i + 1];
    const double days = b.t - a.t, speed = speedBetween(a, b);
    Span span{days, least(a.r, b.r, speed, days) - kSampleErrorAu,
              0.5 * (a.r + b.r + speed * days) + kSampleErrorAu, {}};
    for (std::size_t p = 0; p < kPlanetCount; ++p) {
      span.near[p] = least(a.d[p], b.d[p], speed + kPlanetSpeedAuPerDay[p], days) - kSampleErrorAu;
    }
    spans.push_back(span);
  }

  // The bound u of the stray is carried from the epoch outwards interval by
  // interval, the pull and the Sun's gradient at their greatest in each:
  // u'' = k2 u + A gives, over L days from (u, u'),
  // (u + A / k2) cosh(kL) + u' sinh(kL) / k - A / k2, k = sqrt(k2).
  const std::size_t intervals = spans.size();
  const double epochDays = epoch - ERFA_DJ00;
  std::size_t epochInterval = 0;
  while (epochInterval + 1 < intervals && samples[epochInterval + 1].t <= epochDays) ++epochInterval;
  // D first nearly 0, for an estimate u0 of u; then a few multiples of u0
  // below the largest, then the largest. u grows with D: the first D that
  // holds is the least of them that does, and once a D gives u, no D up to
  // that u can hold.
  std::array<double, 2 + kStrayFactors.size()> tried{};
  tried[0] = 1e-7;
  double fails = 0.0;  // no D up to this holds
  for (std::size_t attempt = 0; attempt < tried.size(); ++attempt) {
    const double d = tried[attempt];
    if (attempt > 0 && !(d > tried[0] && d > fails && d <= kLargestStrayAu)) continue;
    bool clear = true, holds = true;
    // The pull and the Sun's gradient over interval i (false: not bounded).
    const auto forces = [&](const Span& span, double& pull, double& k2) {
      const double r = span.leastR - d;
      if (!(r > kLeastSunDistanceAu)) return false;
      const double farthest = span.farthestR + d;
      pull = 0.0;
      for (std::size_t p = 0; p < kPlanetCount; ++p) {
        const double near = span.near[p] - d;
        if (!(near > kLeastPlanetDistanceAu)) clear = false;
        const double gm = gravity ? gravity->gm[p] : 0.0;
        if (gm == 0.0) continue;
        if (!(near > 0.0)) return false;
        // The direct and the indirect pulls, GM (g(p - x) - g(p)) with
        // g(y) = y / |y|^3, at most the sum of their sizes, and, for a comet
        // nearer the Sun than the planet can come, at most GM |x| times the
        // greatest of g's gradient, 2 / |y|^3, on the way from p to p - x,
        // where |y| >= |p| - |x|.
        const double leastFromSun = kPlanetLeastDistanceAu[p];
        double each = 1.0 / (near * near) + 1.0 / (leastFromSun * leastFromSun);
        if (farthest < leastFromSun) {
          const double gap = leastFromSun - farthest;
          each = std::min(each, 2.0 * farthest / (gap * gap * gap));
        }
        pull += gm * each;
      }
      k2 = 2.0 * perturbed::kSunGm / (r * r * r);
      return true;
    };
    // cosh and sinh from one exponential: kL is at most a few, where their
    // differences lose nothing that matters beside the bound's 1e-9 AU.
    const auto carry = [](double& u, double& v, double pull, double k2, double days) {
      const double k = std::sqrt(k2), e = std::exp(k * days), c = 0.5 * (e + 1.0 / e), sn = 0.5 * (e - 1.0 / e);
      const double w = u + pull / k2;
      const double next = w * c + v * sn / k - pull / k2;
      v = w * k * sn + v * c;
      u = next;
    };
    double worst = 0.0;
    for (const int direction : {1, -1}) {
      double u = 0.0, v = 0.0;
      for (std::size_t i = epochInterval; holds && i < intervals; i += static_cast<std::size_t>(direction)) {
        double pull = 0.0, k2 = 0.0;
        if (!forces(spans[i], pull, k2)) {
          holds = false;
          break;
        }
        const double days = i != epochInterval ? spans[i].days
                            : direction > 0      ? samples[i + 1].t - epochDays
                                                 : epochDays - samples[i].t;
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
    fails = std::max(fails, u);
    if (attempt == 0) {
      for (std::size_t f = 0; f < kStrayFactors.size(); ++f) tried[f + 1] = kStrayFactors[f] * u;
      tried.back() = kLargestStrayAu;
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
  QuickOrbit quick{&orbit};

  // m1 at brightEnoughToSearch's moments.
  bool faint = true;
  for (const std::size_t k : {std::size_t{1}, n / 2, n - 2}) {
    const auto place = quickPlace(quick, sky.frames[k]);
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
    const auto place = quickPlace(quick, frame);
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
