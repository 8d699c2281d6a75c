#pragma once
// The telescopic catalogues compiled into the program, read by region: the
// stars of the Hipparcos compilation XHIP (Anderson & Francis 2012) to V 12
// with their names and designations, the deep-sky objects of the Saguaro
// Astronomy Club database 8.1, and the Milky Way's outline, all as
// d3-celestial 0.7.35 publishes them (skydata/data/README.md names each
// file's source and licence). The tables are generated at build time by
// skydata/generator; nothing is read at run time.
//
// Frame: every place is a J2000.0 place in the ICRS, the frame of Hipparcos
// (whose axes agree with the mean equator and equinox of J2000.0 to about
// 0.02"), for the epoch J2000.0, as d3-celestial gives it.
//
// The star table is complete to about V 8 and thins out beyond, reaching 12:
// about 3 stars a square degree over the sky, enough for a finder chart of a
// few degrees and sparse in an eyepiece field.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "skydata/region_index.h"  // SkyCap

namespace cometpos::sky {

// Whether a place lies in the cap, by the haversine of the separation (to
// about 1e-15 rad, except for radii within a degree of 180). A cap that is
// not one (a non-finite value, a centre beyond a pole, a negative radius) or
// a place that is not one gives false.
bool capContains(const SkyCap& cap, double raJ2000Rad, double decJ2000Rad);

// ---------------------------------------------------------------- stars

inline constexpr double kHipparcosMagLimit = 12.0;  // the faintest V in the table

// A star of XHIP as the table keeps it.
struct HipparcosStar {
  int hip;             // Hipparcos catalogue number, 1 ... 120416
  double raJ2000Deg;   // [0, 360), to 1e-4 deg (0.36"), the data's resolution
  double decJ2000Deg;  // [-90, 90], to 1e-4 deg
  double vMag;         // Johnson V (XHIP), to 0.01
};

// The stars with vMag <= magLimit whose place lies in the cap
// (capContains), found through the region index: only the cells the cap
// overlaps are read, each from its brightest star down to the limit. Correct
// for any centre and radius, across RA 0h/24h and over either pole. The order
// is the table's (by cell, brightest first within a cell), the same for the
// same query; sort for another. A cap that is not one or a NaN limit gives
// none; an infinite limit, every star of the cap.
std::vector<HipparcosStar> starsInCap(const SkyCap& cap, double magLimit);

// The whole table, in its order (for a scan of every star).
std::size_t hipparcosStarCount();
HipparcosStar hipparcosStar(std::size_t index);  // index < hipparcosStarCount()

// The star with that Hipparcos number, if the table has it (V <= 12). A scan
// of the table: about 0.1 ms.
std::optional<HipparcosStar> findHipparcosStar(int hip);

// What a chart writes beside a star: its proper name or its Bayer or
// Flamsteed designation with the constellation (d3-celestial's starnames,
// from Kostjuk 2002, CDS IV/27A, and Smith 1996, CDS IV/22). Text is UTF-8.
struct StarName {
  int hip;
  std::string_view properName;     // "Sirius", or empty
  std::string_view bayer;          // Greek ("α") or Latin ("c", "A") letter, with the
                                   // component digit as the data writes it ("π1"), or empty
  std::string_view flamsteed;      // "9", or empty
  std::string_view constellation;  // IAU abbreviation ("CMa"), given with every Bayer
                                   // or Flamsteed designation; may be empty otherwise
};

// The stars of the table that have a proper name, a Bayer letter or a
// Flamsteed number, in HIP order; and the entry of one star (nullptr if it
// has none).
std::span<const StarName> starNames();
const StarName* starName(int hip);

// ---------------------------------------------------------------- deep sky

// The object types of the data, one for each of its codes.
enum class DsoType : unsigned char {
  galaxy,                 // g
  spiralGalaxy,           // s
  lenticularGalaxy,       // s0
  ellipticalGalaxy,       // e
  irregularGalaxy,        // i
  dwarfSpheroidalGalaxy,  // sd
  galaxyCluster,          // gg
  openCluster,            // oc
  globularCluster,        // gc
  planetaryNebula,        // pn
  brightNebula,           // bn
  emissionNebula,         // en
  reflectionNebula,       // rn
  starFormingRegion,      // sfr
  darkNebula,             // dn
  supernovaRemnant,       // snr
};
inline constexpr int kDsoTypeCount = 16;

std::string_view dsoTypeCode(DsoType type);  // the data's code, "s"
std::string_view dsoTypeName(DsoType type);  // in words, "spiral galaxy"
bool isGalaxy(DsoType type);                 // one of the galaxy types or a galaxy cluster

// A deep-sky object of the SAC database as d3-celestial gives it. The data
// gives no position angle.
struct DeepSkyObject {
  std::string_view designation;  // exactly as the data writes it: "M 31", "NGC 891", "LMC"
  std::string_view catalogueId;  // the data's identifier: "NGC 224" for M 31; most often the designation
  DsoType type;
  double raJ2000Deg;                // [0, 360), to 1e-6 deg
  double decJ2000Deg;               // to 1e-6 deg
  std::optional<double> magnitude;  // as SAC gives it (mostly visual), to float precision; none
                                    // for most dark nebulae and some others
  double majorArcmin;  // the size as the data writes it, "MAJxMIN" in arc-minutes (one
  double minorArcmin;  // figure: both); 0 and 0 when not given
};

// Whether an object is ranked by its magnitude: it has one, and is not a
// dark nebula (whose figure in the SAC data is an opacity class, 1 to 6).
inline bool hasBrightness(const DeepSkyObject& object) {
  return object.magnitude.has_value() && object.type != DsoType::darkNebula;
}

// The objects whose centre lies in the cap with magnitude <= magLimit, and
// also those without a magnitude when withoutMagnitude; by the region index
// as starsInCap, in the table's order (by cell; within a cell the brightest
// first, those without a magnitude last). A cap that is not one or a NaN
// limit gives none.
std::vector<DeepSkyObject> dsosInCap(const SkyCap& cap, double magLimit, bool withoutMagnitude);

std::size_t deepSkyObjectCount();
DeepSkyObject deepSkyObject(std::size_t index);  // index < deepSkyObjectCount()

// The object with that designation; of the few that share one ("M 8", a
// nebula and its cluster) the brightest. A scan of the table.
std::optional<DeepSkyObject> findDeepSkyObject(std::string_view designation);

// ---------------------------------------------------------------- Milky Way

struct SkyPoint {
  double raJ2000Deg;  // [0, 360), to 1e-3 deg as the data gives it
  double decJ2000Deg;
};

// One ring of the Milky Way's outline (d3-celestial, from J. R. Vieira's
// Milky Way outline catalogue): five brightness steps, each a set of closed
// rings that d3-celestial fills together as one area.
struct MilkyWayRing {
  int level;     // 1 ... 5, the data's outlines ol1 ... ol5 (1 the faintest and widest)
  SkyCap bound;  // a cap that holds every point of the ring (for culling)
  std::span<const SkyPoint> points;  // closed: the last point is the first
};

// The rings level by level, each level's in the data's order.
std::span<const MilkyWayRing> milkyWay();

}  // namespace cometpos::sky
