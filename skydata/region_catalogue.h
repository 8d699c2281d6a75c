#pragma once
// The catalogues a chart and the close approaches read, behind one
// interface: a region query (a cap of the sky and a magnitude limit) that
// returns stars, or deep-sky objects, with their magnitudes, each star
// naming the catalogue it comes from.
//
// The stars are the Hipparcos table compiled into the program
// (skydata/telescopic_catalogue.h) and, when the user has built it with
// --update stars, the reduced Tycho-2 file (tycho/tycho2_reduced.h), which
// leaves out every star the Hipparcos table holds: a star is returned once.
//
// Frame: ICRS places for the epoch J2000.0, with proper motions where the
// catalogue gives them (Hipparcos's table gives none).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>
#include <vector>

#include "skydata/telescopic_catalogue.h"

namespace cometpos::sky {

enum class CatalogueId : unsigned char { hipparcos, tycho2 };

// A Tycho-2 number TYC1-TYC2-TYC3 (the GSC region, the star's number in it
// and its component, 1 ... 3 for most, 4 for a few); all 0 for none.
struct TycNumber {
  int region = 0;
  int number = 0;
  int component = 0;
  bool operator==(const TycNumber&) const = default;
};

// A star as a region query returns it.
struct RegionStar {
  CatalogueId catalogue;
  int hip;                   // Hipparcos number; 0 for none
  TycNumber tyc;             // the Tycho-2 number; 0-0-0 for a Hipparcos star
  double raJ2000Deg;         // ICRS at epoch J2000.0, degrees, [0, 360)
  double decJ2000Deg;        // degrees, [-90, 90]
  double pmRaCosDecMasYr;    // proper motion in RA times cos Dec, mas a Julian year; 0 when not given
  double pmDecMasYr;         // proper motion in Dec, mas a Julian year
  double vMag;               // Johnson V
};

// The magnitude steps a catalogue counts its stars to: -2, -1.5, ... 12.
inline constexpr int kStarCountSteps = 29;
inline constexpr double starCountStepMag(int k) { return -2 + 0.5 * k; }
// The first step a star of that V is counted at (the last for V 12 and fainter).
inline int starCountStepOf(double vMag) {
  return std::clamp(static_cast<int>(std::ceil((vMag + 2) / 0.5)), 0, kStarCountSteps - 1);
}

// A star catalogue read by region.
class StarCatalogue {
 public:
  virtual ~StarCatalogue() = default;
  virtual CatalogueId id() const = 0;
  // Appends the stars with vMag <= magLimit whose J2000 place lies in the cap
  // (capContains), in the catalogue's order (the same for the same query).
  // A cap that is not one or a NaN limit gives none.
  virtual void starsInCap(const SkyCap& cap, double magLimit, std::vector<RegionStar>& into) const = 0;
  // How many stars of the whole catalogue have vMag <= starCountStepMag(k)
  // (k < kStarCountSteps; V 12 for the last, whatever fainter ones it holds).
  virtual std::size_t countToStep(int k) const = 0;
  // The largest proper motion of any star, mas a year (for the margin of a
  // query whose places are carried to another epoch).
  virtual double largestProperMotionMasYr() const = 0;
};

// The Hipparcos table compiled into the program (starsInCap of
// telescopic_catalogue.h), as a StarCatalogue.
const StarCatalogue& hipparcosCatalogue();

// The catalogues one command reads: the stars of one or more catalogues and
// the deep-sky objects of SAC 8.1.
struct SkyCatalogues {
  std::vector<const StarCatalogue*> stars;  // none nullptr; Hipparcos first

  // The stars of every catalogue to the limit in the cap, catalogue by
  // catalogue in the order above.
  std::vector<RegionStar> starsInCap(const SkyCap& cap, double magLimit) const;
  // The deep-sky objects in the cap with a magnitude to the limit, and those
  // without one when withoutMagnitude (dsosInCap).
  std::vector<DeepSkyObject> objectsInCap(const SkyCap& cap, double magLimit, bool withoutMagnitude) const;
  // The stars of all catalogues to starCountStepMag(k).
  std::size_t countToStep(int k) const;
  double largestProperMotionMasYr() const;
  bool has(CatalogueId id) const;
};

// The catalogues compiled into the program: Hipparcos and the SAC objects.
const SkyCatalogues& builtInCatalogues();

}  // namespace cometpos::sky
