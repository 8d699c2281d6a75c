// A comet's close approaches to the deep-sky objects and bright stars it
// passes: found on its sampled track, each refined to the minute with the
// comet's place at any instant.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "timescale/instant.h"

namespace cometpos::sky {
struct SkyCatalogues;
}

namespace cometpos::approach {

// A direction on the sky, J2000 (ICRS) right ascension and declination,
// radians.
struct SkyPlace {
  double raRad;
  double decRad;
};

// A place of the comet on its track (a row of its table), in time order.
struct TrackSample {
  Instant at;
  std::optional<SkyPlace> place;  // none where the comet has none (a row OUT OF RANGE)
};

// The comet's place at any instant between the samples, as the samples give
// it (the same engine, the same observer); nothing where it has none.
using PlaceAt = std::function<std::optional<SkyPlace>(const Instant&)>;

// What is looked for.
struct ApproachLimits {
  double withinArcmin = 60;  // the largest separation listed
  double dsoMag = 12;        // deep-sky objects with a magnitude to this (dark nebulae, whose figure is
                             // an opacity class, and objects without one left out)
  double starMag = 6;        // stars to this V
  // The catalogues read (skydata/region_catalogue.h); the built-in ones
  // (Hipparcos and SAC) when nullptr.
  const sky::SkyCatalogues* catalogues = nullptr;
};

// An object the comet passes.
struct ApproachObject {
  bool star;                // a star, else a deep-sky object
  std::string name;         // a star's proper name, else its Bayer or Flamsteed designation with the
                            // constellation ("α Leo", "61 Cyg"), else "HIP N", else (a Tycho-2
                            // star) "TYC N-N-N"; an object's designation
                            // as the data writes it ("M 81")
  std::string type;         // "star", or the object's type in words ("spiral galaxy")
  double magnitude;         // V, or the object's magnitude as the data gives it
  SkyPlace place;           // J2000 (ICRS)
};

// Where a least separation lies: a true minimum inside the track, or the
// closest the comet comes at its first or last place (a stretch's end: the
// range's, or a gap's), where the separation still falls beyond it or
// nothing is known beyond.
enum class RangeEnd { none, start, end };

// One closest approach.
struct CloseApproach {
  ApproachObject object;
  Instant at;                // of the least separation, within a minute (on both scales)
  double separationArcmin;   // the least separation
  double positionAngleDeg;   // of the object from the comet, from north through east, [0, 360)
  RangeEnd end = RangeEnd::none;  // none: a true minimum (an approach)
  std::optional<bool> visible;    // seen from a site: whether the comet can be seen then (set by the caller)
};

// The closest approaches of the comet to the objects and stars to the
// limits within withinArcmin, sorted by time (then by name).
//
// Method: the track is the samples, with places added by placeAt wherever
// two samples with places lie more than 1 deg or 2 days apart (so that a
// long step still finds a close pass); a sample without a place breaks it
// into stretches. Each stretch is cut into pieces of at most 2 deg; the
// candidates of a piece are the stars and objects (skydata/
// telescopic_catalogue.h, by region) in the cap around it widened by
// withinArcmin and the motion of a step. An approach is a place of the
// stretch whose separation from the candidate is no more than that of the
// place before it and less than that of the place after it (a stretch's
// first or last place is one when the separation grows away from it) and
// no more than withinArcmin plus the motion of the adjoining steps. Its
// instant is found between the neighbouring places on the stretch's places
// interpolated by Lagrange's cubic (within a milliarcsecond at these
// spacings): the separation at 17 instants, then a golden-section search
// around the least of them, to 15 s; at either end of a stretch the search
// stops there (the approach goes on beyond the range or the gap): placeAt is
// asked a minute beyond, and unless the separation grows there the entry is
// marked as the range's start or end (RangeEnd), not a minimum. The
// separation and position angle are then those of placeAt's place at that
// instant; an approach is kept when that separation is within
// withinArcmin. placeAt is asked in time order. Separations and position
// angles by ERFA's eraSeps and eraPas; instants between two places by
// linear interpolation of both scales.
std::vector<CloseApproach> closeApproaches(const std::vector<TrackSample>& track, const PlaceAt& placeAt,
                                           const ApproachLimits& limits);

}  // namespace cometpos::approach
