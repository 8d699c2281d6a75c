// The reduced Tycho-2 file: the catalogue's 2.5 million stars in one compact
// file of the data folder (about 38 MB), read by region without reading it
// whole, as a sky::StarCatalogue.
//
// Layout (all numbers little-endian): a header (kReducedMagic, the counts
// of stars, regions and of the stars with a Hipparcos number, the largest
// proper motion, the stars to each magnitude step, an FNV-1a checksum of
// the header and the index), then one index entry a region (the catalogue's
// TYC1, the GSC region), then the HIP numbers of the stars that have one
// (star index, HIP), then the stars, 15 bytes each, region by region, the
// brightest first within a region:
//   RA, Dec   24 bits each, fractions of the region's extent in RA and Dec
//             (a region spans a few degrees: better than 1 mas; 360 degrees
//             of RA at a pole: 0.08" of RA, a few mas on the sky)
//   pmRA cos Dec, pmDec  16 bits each, mas/yr, rounded (clamped to 32")
//   V         16 bits, mmag
//   TYC2      16 bits;  TYC3  8 bits
// A star of the Hipparcos table compiled into the program is left out (the
// chart draws it from that table), so that no star is drawn twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "skydata/region_catalogue.h"
#include "tycho/tycho2_record.h"

namespace cometpos::tycho {

inline constexpr std::string_view kReducedMagic = "cometpos reduced Tycho-2 1\n";
inline constexpr const char* kReducedFileName = "tycho2.stars";

// Gathers the catalogue's records and writes the reduced file's bytes.
class Tycho2Reduction {
 public:
  Tycho2Reduction();
  // Reads every line of one catalogue file (plain text, each line a record
  // and its line end; the last line end may be missing): false, and in
  // `problem` "line N: ..." (readTycho2Record's reason), at the first
  // record that is not one.
  bool addFile(std::string_view text, std::string& problem);
  std::size_t records() const { return records_; }   // every record read
  std::size_t leftOut() const { return leftOut_; }   // of those, the stars of the Hipparcos table
  // The reduced file's bytes, of the stars read so far.
  std::string bytes() const;

 private:
  std::vector<Tycho2Star> stars_;
  const std::vector<int>* tableHips_;  // the Hipparcos table's numbers, sorted
  std::size_t records_ = 0;
  std::size_t leftOut_ = 0;
};

// The stars of a reduced file, read in place: `bytes` must outlive the
// catalogue (a mapping of the file). Nothing, and in `problem` why ("not a
// reduced Tycho-2 file", "truncated", "damaged index"), when the header or
// the index is not one; the stars themselves are not checked (whatever
// their bytes, each gives a place inside its region and bounded figures).
class Tycho2Catalogue final : public sky::StarCatalogue {
 public:
  static std::unique_ptr<Tycho2Catalogue> open(std::string_view bytes, std::string& problem);

  sky::CatalogueId id() const override { return sky::CatalogueId::tycho2; }
  // By region: the regions whose bounding cap meets the query's, each from
  // its brightest star down to the limit, each star tested with capContains.
  void starsInCap(const sky::SkyCap& cap, double magLimit, std::vector<sky::RegionStar>& into) const override;
  std::size_t countToStep(int k) const override;
  double largestProperMotionMasYr() const override { return largestPm_; }
  std::size_t starCount() const { return starCount_; }

  struct Region {
    int tyc1;
    std::uint32_t first, count;
    double ra0Deg, raLowDeg, raSpanDeg, decLowDeg, decSpanDeg;  // place = low + fraction * span
    double capRaRad, capDecRad, capRadiusRad;                    // holds every star of the region
  };

 private:
  Tycho2Catalogue() = default;
  sky::RegionStar star(const Region& region, std::uint32_t index) const;

  std::vector<Region> regions_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> hips_;  // (star index, HIP), by index
  std::string_view stars_;
  std::size_t starCount_ = 0;
  double largestPm_ = 0;
  std::uint64_t counts_[sky::kStarCountSteps] = {};
};

}  // namespace cometpos::tycho
