#include "approach/close_approaches.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "skydata/region_catalogue.h"
#include "skydata/telescopic_catalogue.h"

namespace cometpos::approach {

namespace {

constexpr double kArcminRad = ERFA_DD2R / 60.0;
constexpr double kDensestStepRad = 1.0 * ERFA_DD2R;  // places at least this close along the track
constexpr double kDensestStepDays = 2.0;              // and at least this close in time
constexpr double kPieceRad = 2.0 * ERFA_DD2R;         // the pieces whose candidates are read together
constexpr double kSearchSeconds = 15.0;

double separation(const SkyPlace& a, const SkyPlace& b) { return eraSeps(a.raRad, a.decRad, b.raRad, b.decRad); }

// The instant a fraction f of the way from a to b, on both scales.
Instant between(const Instant& a, const Instant& b, double f) {
  const auto lerp = [f](TwoPartJd x, TwoPartJd y) {
    return TwoPartJd{x.jd1, x.jd2 + f * ((y.jd1 - x.jd1) + (y.jd2 - x.jd2))};
  };
  return {lerp(a.tt, b.tt), lerp(a.ut1, b.ut1)};
}

double secondsBetween(const Instant& a, const Instant& b) {
  return ((b.tt.jd1 - a.tt.jd1) + (b.tt.jd2 - a.tt.jd2)) * 86400.0;
}

// A place of the track with its unit vector, for the many comparisons of
// distances (by the chord, which grows with the angle and keeps its
// precision for small ones).
struct Place {
  Instant at;
  SkyPlace place;
  double unit[3];
};

Place placeOf(const Instant& at, const SkyPlace& place) {
  Place p{at, place, {}};
  eraS2c(place.raRad, place.decRad, p.unit);
  return p;
}

double chord2(const double a[3], const double b[3]) {
  const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z;
}

// The angle of a chord of the unit sphere.
double angleOfChord2(double c2) { return 2 * std::asin(std::min(1.0, std::sqrt(c2) / 2)); }

// The stretches of the track between samples without a place, each made
// dense enough (kDensestStepRad) with placeAt's places; a place placeAt
// cannot give breaks the stretch there.
std::vector<std::vector<Place>> denseStretches(const std::vector<TrackSample>& track, const PlaceAt& placeAt) {
  std::vector<std::vector<Place>> stretches;
  std::vector<Place> stretch;
  const auto close = [&] {
    if (!stretch.empty()) stretches.push_back(std::move(stretch));
    stretch.clear();
  };
  for (const TrackSample& sample : track) {
    if (!sample.place || !std::isfinite(sample.place->raRad) || !std::isfinite(sample.place->decRad)) {
      close();
      continue;
    }
    if (!stretch.empty()) {
      const Place last = stretch.back();
      const double step = separation(last.place, *sample.place);
      const double days = secondsBetween(last.at, sample.at) / 86400.0;
      const int parts = static_cast<int>(
          std::min(std::ceil(std::max(step / kDensestStepRad, days / kDensestStepDays)), 100000.0));
      for (int k = 1; k < parts; ++k) {
        const Instant at = between(last.at, sample.at, static_cast<double>(k) / parts);
        const std::optional<SkyPlace> place = placeAt(at);
        if (!place) {
          close();
          continue;
        }
        stretch.push_back(placeOf(at, *place));
      }
    }
    stretch.push_back(placeOf(sample.at, *sample.place));
  }
  close();
  return stretches;
}

// "α Leo", "61 Cyg", a proper name, else "HIP N".
std::string starNameOf(int hip) {
  if (const sky::StarName* name = sky::starName(hip)) {
    if (!name->properName.empty()) return std::string(name->properName);
    const std::string_view designation = !name->bayer.empty() ? name->bayer : name->flamsteed;
    if (!designation.empty()) {
      std::string text(designation);
      if (!name->constellation.empty()) {
        text += ' ';
        text += name->constellation;
      }
      return text;
    }
  }
  return "HIP " + std::to_string(hip);
}

// The candidates of a cap: the stars and the objects with a brightness.
std::vector<ApproachObject> candidatesIn(const sky::SkyCap& cap, const ApproachLimits& limits) {
  const sky::SkyCatalogues& catalogues = limits.catalogues ? *limits.catalogues : sky::builtInCatalogues();
  std::vector<ApproachObject> objects;
  for (const sky::RegionStar& s : catalogues.starsInCap(cap, limits.starMag)) {
    const std::string name = s.hip != 0 ? starNameOf(s.hip)
                                        : "TYC " + std::to_string(s.tyc.region) + '-' + std::to_string(s.tyc.number) +
                                              '-' + std::to_string(s.tyc.component);
    objects.push_back({true, name, "star", s.vMag, {s.raJ2000Deg * ERFA_DD2R, s.decJ2000Deg * ERFA_DD2R}});
  }
  for (const sky::DeepSkyObject& o : catalogues.objectsInCap(cap, limits.dsoMag, false)) {
    if (!sky::hasBrightness(o)) continue;
    objects.push_back({false, std::string(o.designation), std::string(sky::dsoTypeName(o.type)), *o.magnitude,
                       {o.raJ2000Deg * ERFA_DD2R, o.decJ2000Deg * ERFA_DD2R}});
  }
  return objects;
}

// The comet's unit vector at an instant of a stretch, by Lagrange's cubic
// through the four places around it (fewer at a short stretch's ends),
// normalized: within a milliarcsecond for places a degree and two days
// apart at most.
void interpolatedUnit(const std::vector<Place>& stretch, const Instant& at, double unit[3]) {
  const double t = secondsBetween(stretch.front().at, at);
  // The place at or before t, within the stretch.
  const auto after = std::upper_bound(stretch.begin() + 1, stretch.end(), t, [&](double time, const Place& p) {
    return time < secondsBetween(stretch.front().at, p.at);
  });
  const auto j = static_cast<std::size_t>(after - stretch.begin()) - 1;
  const std::size_t first = j >= 1 ? std::min(j - 1, stretch.size() >= 4 ? stretch.size() - 4 : 0) : 0;
  const std::size_t last = std::min(first + 4, stretch.size());
  double v[3] = {0, 0, 0};
  for (std::size_t a = first; a < last; ++a) {
    double weight = 1;
    const double ta = secondsBetween(stretch.front().at, stretch[a].at);
    for (std::size_t b = first; b < last; ++b) {
      if (b == a) continue;
      const double tb = secondsBetween(stretch.front().at, stretch[b].at);
      weight *= (t - tb) / (ta - tb);
    }
    for (int k = 0; k < 3; ++k) v[k] += weight * stretch[a].unit[k];
  }
  const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (int k = 0; k < 3; ++k) unit[k] = n > 0 ? v[k] / n : stretch[j].unit[k];
}

// The angle between two unit vectors, radians (eraSepp).
double angleBetween(const double a[3], const double b[3]) {
  double x[3], y[3];
  for (int k = 0; k < 3; ++k) x[k] = a[k], y[k] = b[k];
  return eraSepp(x, y);
}

// The instant of the least separation of the object from the stretch's
// interpolated places between two of its places: the separation at 17
// instants, then golden sections between the neighbours of the least, to
// kSearchSeconds (a bracket with more than one dip keeps the deepest); the
// comet's place there from placeAt, the separation and the position angle
// from it (from the interpolation where placeAt gives none).
CloseApproach refine(const ApproachObject& object, const std::vector<Place>& stretch, const Instant& from,
                     const Instant& to, const PlaceAt& placeAt) {
  double target[3];
  eraS2c(object.place.raRad, object.place.decRad, target);
  const auto at = [&](double f) { return between(from, to, f); };
  const auto distance = [&](double f) {
    double unit[3];
    interpolatedUnit(stretch, at(f), unit);
    return angleBetween(unit, target);
  };
  constexpr int kSamples = 16;
  int least = 0;
  double leastDistance = std::numeric_limits<double>::infinity();
  for (int k = 0; k <= kSamples; ++k) {
    const double d = distance(static_cast<double>(k) / kSamples);
    if (d < leastDistance) leastDistance = d, least = k;
  }
  double a = static_cast<double>(std::max(least - 1, 0)) / kSamples;
  double b = static_cast<double>(std::min(least + 1, kSamples)) / kSamples;
  const double span = secondsBetween(from, to);
  const double ratio = (std::sqrt(5.0) - 1) / 2;
  double c = b - ratio * (b - a), d = a + ratio * (b - a);
  double fc = distance(c), fd = distance(d);
  while ((b - a) * span > kSearchSeconds) {
    if (fc <= fd) {
      b = d, d = c, fd = fc;
      c = b - ratio * (b - a);
      fc = distance(c);
    } else {
      a = c, c = d, fc = fd;
      d = a + ratio * (b - a);
      fd = distance(d);
    }
  }
  // The search closes on a least separation inside, or on an end of the
  // bracket, which the samples hold.
  double best = (a + b) / 2;
  if (leastDistance < distance(best)) best = static_cast<double>(least) / kSamples;
  const Instant instant = at(best);
  std::optional<SkyPlace> comet = placeAt(instant);
  if (!comet) {
    double unit[3];
    interpolatedUnit(stretch, instant, unit);
    double ra, dec;
    eraC2s(unit, &ra, &dec);
    comet = SkyPlace{ra, dec};
  }
  double pa = eraAnp(eraPas(comet->raRad, comet->decRad, object.place.raRad, object.place.decRad)) * ERFA_DR2D;
  if (pa >= 360.0) pa = 0.0;
  CloseApproach found{object, instant, separation(*comet, object.place) / kArcminRad, pa, RangeEnd::none, std::nullopt};
  // At a stretch's end the least separation is a minimum only when it grows
  // beyond; the comet's place a minute beyond tells.
  const bool atStart = secondsBetween(stretch.front().at, instant) < kSearchSeconds;
  const bool atEnd = secondsBetween(instant, stretch.back().at) < kSearchSeconds;
  if (atStart || atEnd) {
    Instant probe = instant;
    const double day = (atStart ? -60.0 : 60.0) / 86400.0;
    probe.tt.jd2 += day;
    probe.ut1.jd2 += day;
    const std::optional<SkyPlace> outside = placeAt(probe);
    if (!outside || separation(*outside, object.place) <= separation(*comet, object.place)) {
      found.end = atStart ? RangeEnd::start : RangeEnd::end;
    }
  }
  return found;
}

// A least separation among a stretch's places, to be refined between two
// instants.
struct Bracket {
  ApproachObject object;
  const std::vector<Place>* stretch;
  Instant from, to;
};

// The least separations of the candidates of the piece [first, last) of a
// stretch that may be approaches.
void bracketsOfPiece(const std::vector<Place>& stretch, std::size_t first, std::size_t last,
                     const ApproachLimits& limits, std::vector<Bracket>& brackets) {
  const Place& centre = stretch[(first + last - 1) / 2];
  // The motion of the steps on either side of each place, radians.
  std::vector<double> motion(last - first, 0.0);
  double reach = 0;
  for (std::size_t i = first; i < last; ++i) {
    reach = std::max(reach, angleOfChord2(chord2(centre.unit, stretch[i].unit)));
    if (i > 0) motion[i - first] = angleOfChord2(chord2(stretch[i - 1].unit, stretch[i].unit));
    if (i + 1 < stretch.size()) {
      motion[i - first] = std::max(motion[i - first], angleOfChord2(chord2(stretch[i].unit, stretch[i + 1].unit)));
    }
  }
  const double within = limits.withinArcmin * kArcminRad;
  const double step = *std::max_element(motion.begin(), motion.end());
  const sky::SkyCap cap{centre.place.raRad, centre.place.decRad, reach + within + step + 1e-6};
  for (const ApproachObject& object : candidatesIn(cap, limits)) {
    double unit[3];
    eraS2c(object.place.raRad, object.place.decRad, unit);
    const auto distance = [&](std::size_t i) { return chord2(stretch[i].unit, unit); };
    for (std::size_t i = first; i < last; ++i) {
      const double here = distance(i);
      const bool before = i == 0 || here <= distance(i - 1);
      const bool after = i + 1 == stretch.size() || here < distance(i + 1);
      if (!before || !after || angleOfChord2(here) > within + motion[i - first]) continue;
      brackets.push_back(
          {object, &stretch, stretch[i > 0 ? i - 1 : i].at, stretch[i + 1 < stretch.size() ? i + 1 : i].at});
    }
  }
}

}  // namespace

std::vector<CloseApproach> closeApproaches(const std::vector<TrackSample>& track, const PlaceAt& placeAt,
                                           const ApproachLimits& limits) {
  std::vector<CloseApproach> found;
  if (!(limits.withinArcmin >= 0)) return found;
  std::vector<Bracket> brackets;
  const std::vector<std::vector<Place>> stretches = denseStretches(track, placeAt);
  for (const std::vector<Place>& stretch : stretches) {
    for (std::size_t first = 0; first < stretch.size();) {
      std::size_t last = first + 1;
      while (last < stretch.size() && angleOfChord2(chord2(stretch[first].unit, stretch[last].unit)) <= kPieceRad &&
             last - first < 2000) {
        ++last;
      }
      bracketsOfPiece(stretch, first, last, limits, brackets);
      first = last;
    }
  }
  // Refined in time order: placeAt's evaluators go forward through the range.
  std::stable_sort(brackets.begin(), brackets.end(),
                   [](const Bracket& a, const Bracket& b) { return secondsBetween(b.from, a.from) < 0; });
  for (const Bracket& b : brackets) {
    CloseApproach approach = refine(b.object, *b.stretch, b.from, b.to, placeAt);
    if (approach.separationArcmin <= limits.withinArcmin) found.push_back(std::move(approach));
  }
  std::sort(found.begin(), found.end(), [](const CloseApproach& a, const CloseApproach& b) {
    const double dt = secondsBetween(b.at, a.at);
    return dt != 0 ? dt < 0 : a.object.name < b.object.name;
  });
  return found;
}

}  // namespace cometpos::approach
