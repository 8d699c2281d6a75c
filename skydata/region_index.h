#pragma once
// The region index of the catalogues compiled into the program (the
// Hipparcos stars and the deep-sky objects): the one statement of its
// layout, used by the generator, which orders the data by it, and by the
// region query, which reads the cells a cap overlaps.
//
// The sky is cut into kZoneCount declination zones of kZoneHeightDeg each,
// from the south pole up (a place on a zone's upper edge belongs to the zone
// above; +90 to the last zone), and each zone into equal bins of right
// ascension from 0h (a place on a bin's upper edge belongs to the next bin),
// as many as make a cell about kZoneHeightDeg wide at the zone's middle, one
// at the least. Zone z holds the cells first[z] ... first[z + 1] - 1 of
// zoneFirstCells(), bin b being cell first[z] + b.
//
// A catalogue is stored in cell order (the entries of cell c are start[c]
// ... start[c + 1] - 1), the brightest first within a cell, so that a
// magnitude cut ends a cell's scan.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

namespace cometpos::sky {

// A spherical cap: every direction within radiusRad of the centre (the edge
// included).
struct SkyCap {
  double raJ2000Rad;   // centre; any finite value, taken modulo 2 pi
  double decJ2000Rad;  // centre, [-pi/2, pi/2]
  double radiusRad;    // [0, pi]; pi or more is the whole sky
};

namespace region_index {

inline constexpr int kZoneCount = 90;
inline constexpr int kZoneHeightDeg = 2;

// The first cell of each zone, kZoneCount + 1 entries: the last is the
// number of cells.
std::vector<std::uint32_t> zoneFirstCells();

// A place in integer units of 1/unitsPerDeg degree (RA, Dec degrees), RA
// rounded and wrapped into [0, 360 deg).
std::pair<std::int32_t, std::int32_t> scaledPlace(double raDeg, double decDeg, double unitsPerDeg);

// The cell of a place given in integer units of 1/unitsPerDeg degree
// (scaledPlace); `first` is zoneFirstCells().
std::uint32_t cellOf(std::span<const std::uint32_t> first, std::int64_t ra, std::int64_t dec,
                     std::int64_t unitsPerDeg);

// Orders entries (each with its `cell` set) by cell, then by rank(entry) (a
// tuple, the brightest first), and gives the start of each of `cells`
// cells, cells + 1 entries.
template <class Entry, class Rank>
std::vector<std::uint32_t> orderByCell(std::vector<Entry>& entries, std::uint32_t cells, const Rank& rank) {
  std::sort(entries.begin(), entries.end(), [&rank](const Entry& a, const Entry& b) {
    return std::tuple_cat(std::tuple(a.cell), rank(a)) < std::tuple_cat(std::tuple(b.cell), rank(b));
  });
  std::vector<std::uint32_t> start(cells + 1, 0);
  for (const Entry& e : entries) ++start[e.cell + 1];
  for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  return start;
}

// A cap made ready for many tests.
struct PreparedCap {
  double ra, dec, cosDec;  // centre, radians, ra in [0, 2 pi)
  double radius;
  double haversineRadius;
  bool wholeSky;

  // By the haversine of the separation, hav(d) = hav(dDec) + cos dec1 cos
  // dec2 hav(dRA): well conditioned for small and large caps alike.
  bool contains(double raRad, double decRad) const;
};

// The cap prepared; nothing for one that is not a cap (a value not finite,
// a centre beyond a pole, a negative radius).
std::optional<PreparedCap> prepare(const SkyCap& cap);

// Cells begin ... end - 1.
struct CellRange {
  std::uint32_t begin, end;
};

// The cells that may hold places of the cap, as ranges of cell numbers: the
// zones its Dec range overlaps, and in each the bins of RA its widest extent
// there overlaps, across 0h when it does (with 0.02" to spare, so that
// rounding never leaves out a cell whose edge the cap only touches). `first`
// is the layout the catalogue was ordered by (zoneFirstCells()).
std::vector<CellRange> cellsOverlapping(const PreparedCap& cap, std::span<const std::uint32_t> first);

// The smallest cap about the points' mean direction that holds them all
// (RA, Dec degrees), with 1e-6 rad to spare; the whole sky when the mean is
// undefined.
SkyCap boundingCap(std::span<const std::pair<double, double>> pointsDeg);

}  // namespace region_index
}  // namespace cometpos::sky
