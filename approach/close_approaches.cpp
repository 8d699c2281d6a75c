#include "approach/close_approaches.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "skydata/telescopic_catalogue.h"

namespace cometpos::approach {

namespace {

constexpr double kArcminRad = ERFA_DD2R / 60.0;
constexpr double kDensestStepRad = 0.25 * ERFA_DD2R;  // places at least this close along the track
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

struct Place {
  Instant at;
  SkyPlace place;
};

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
      const int parts = std::min(static_cast<int>(std::ceil(step / kDensestStepRad)), 100000);
      for (int k = 1; k < parts; ++k) {
        const Instant at = between(last.at, sample.at, static_cast<double>(k) / parts);
        const std::optional<SkyPlace> place = placeAt(at);
        if (!place) {
          close();
          continue;
        }
        stretch.push_back({at, *place});
      }
    }
    stretch.push_back({sample.at, *sample.place});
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
  std::vector<ApproachObject> objects;
  for (const sky::HipparcosStar& s : sky::starsInCap(cap, limits.starMag)) {
    objects.push_back({true, starNameOf(s.hip), "star", s.vMag, {s.raJ2000Deg * ERFA_DD2R, s.decJ2000Deg * ERFA_DD2R}});
  }
  for (const sky::DeepSkyObject& o : sky::dsosInCap(cap, limits.dsoMag, false)) {
    if (!o.magnitude || o.type == sky::DsoType::darkNebula) continue;
    objects.push_back({false, std::string(o.designation), std::string(sky::dsoTypeName(o.type)), *o.magnitude,
                       {o.raJ2000Deg * ERFA_DD2R, o.decJ2000Deg * ERFA_DD2R}});
  }
  return objects;
}

// The least separation of the object from the comet between two instants
// (golden-section search to kSearchSeconds), with the instant and the
// comet's place there; nothing when placeAt gives no place at all.
std::optional<CloseApproach> refine(const ApproachObject& object, const Instant& from, const Instant& to,
                                    const PlaceAt& placeAt) {
  const auto at = [&](double f) { return between(from, to, f); };
  const auto distance = [&](double f) {
    const std::optional<SkyPlace> place = placeAt(at(f));
    return place ? separation(*place, object.place) : std::numeric_limits<double>::infinity();
  };
  const double span = secondsBetween(from, to);
  const double ratio = (std::sqrt(5.0) - 1) / 2;
  double a = 0, b = 1;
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
  // The ends themselves: the search brackets a least separation inside, or
  // closes on an end, which is then the least.
  double best = (a + b) / 2;
  for (const double f : {0.0, 1.0}) {
    if (distance(f) < distance(best)) best = f;
  }
  const Instant instant = at(best);
  const std::optional<SkyPlace> comet = placeAt(instant);
  if (!comet) return std::nullopt;
  double pa = eraPas(comet->raRad, comet->decRad, object.place.raRad, object.place.decRad);
  pa = eraAnp(pa) * ERFA_DR2D;
  if (pa >= 360.0) pa = 0.0;
  return CloseApproach{object, instant, separation(*comet, object.place) / kArcminRad, pa};
}

// The approaches to the candidates of the piece [first, last) of a stretch.
void approachesOfPiece(const std::vector<Place>& stretch, std::size_t first, std::size_t last,
                       const ApproachLimits& limits, const PlaceAt& placeAt, std::vector<CloseApproach>& found) {
  const SkyPlace centre = stretch[(first + last - 1) / 2].place;
  double reach = 0, step = 0;
  for (std::size_t i = first; i < last; ++i) {
    reach = std::max(reach, separation(centre, stretch[i].place));
    if (i > 0) step = std::max(step, separation(stretch[i - 1].place, stretch[i].place));
    if (i + 1 < stretch.size()) step = std::max(step, separation(stretch[i].place, stretch[i + 1].place));
  }
  const double within = limits.withinArcmin * kArcminRad;
  const sky::SkyCap cap{centre.raRad, centre.decRad, reach + within + step + 1e-6};
  for (const ApproachObject& object : candidatesIn(cap, limits)) {
    const auto distance = [&](std::size_t i) { return separation(stretch[i].place, object.place); };
    for (std::size_t i = first; i < last; ++i) {
      const double here = distance(i);
      const bool before = i == 0 || here <= distance(i - 1);
      const bool after = i + 1 == stretch.size() || here < distance(i + 1);
      if (!before || !after) continue;
      const double motion = std::max(i > 0 ? separation(stretch[i - 1].place, stretch[i].place) : 0.0,
                                     i + 1 < stretch.size() ? separation(stretch[i].place, stretch[i + 1].place) : 0.0);
      if (here > within + motion) continue;
      const Instant& from = stretch[i > 0 ? i - 1 : i].at;
      const Instant& to = stretch[i + 1 < stretch.size() ? i + 1 : i].at;
      std::optional<CloseApproach> approach = refine(object, from, to, placeAt);
      if (approach && approach->separationArcmin <= limits.withinArcmin) found.push_back(std::move(*approach));
    }
  }
}

}  // namespace

std::vector<CloseApproach> closeApproaches(const std::vector<TrackSample>& track, const PlaceAt& placeAt,
                                           const ApproachLimits& limits) {
  std::vector<CloseApproach> found;
  if (!(limits.withinArcmin >= 0)) return found;
  for (const std::vector<Place>& stretch : denseStretches(track, placeAt)) {
    for (std::size_t first = 0; first < stretch.size();) {
      std::size_t last = first + 1;
      while (last < stretch.size() && separation(stretch[first].place, stretch[last].place) <= kPieceRad &&
             last - first < 2000) {
        ++last;
      }
      approachesOfPiece(stretch, first, last, limits, placeAt, found);
      first = last;
    }
  }
  std::sort(found.begin(), found.end(), [](const CloseApproach& a, const CloseApproach& b) {
    const double dt = secondsBetween(b.at, a.at);
    return dt != 0 ? dt < 0 : a.object.name < b.object.name;
  });
  return found;
}

}  // namespace cometpos::approach
