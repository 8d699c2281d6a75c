#pragma once
// The star catalogue and constellation data compiled into the program.
//
// The tables are generated at build time from skydata/data (see its README
// for each file's source and licence) by skydata/generator, so the program
// carries them and needs no data folder at run time.
#include <span>
#include <string_view>

namespace cometpos::sky {

// A star of the Yale Bright Star Catalogue, 5th revised edition (Hoffleit &
// Warren 1991), to visual magnitude 6.5. Place: mean equator and equinox of
// J2000.0, epoch J2000.0, as the catalogue gives it (0.1 s in RA, 1" in Dec).
struct CatalogueStar {
  int hr;                // Harvard Revised number
  double raJ2000Deg;     // right ascension, degrees, [0, 360)
  double decJ2000Deg;    // declination, degrees
  double vMag;           // Johnson V magnitude
};

// One segment of a constellation's stick figure (d3-celestial, O. Frohn),
// between two stars; J2000 places in degrees, RA in [0, 360).
struct ConstellationSegment {
  double ra1J2000Deg, dec1J2000Deg;
  double ra2J2000Deg, dec2J2000Deg;
};

// Where a constellation's name is written on a chart (d3-celestial). Serpens
// has two labels, Caput and Cauda.
struct ConstellationLabel {
  std::string_view abbreviation;  // IAU three-letter abbreviation
  std::string_view name;          // Latin name
  double raJ2000Deg, decJ2000Deg;
};

// One line of the constellation boundary table of Roman (1987, PASP 99, 695;
// CDS VI/42): the zone raLow <= RA < raHigh, Dec >= decLow, for the mean
// equator and equinox of B1875.0. The table is searched in its order.
struct BoundaryZone {
  double raLowB1875Hours;
  double raHighB1875Hours;
  double decLowB1875Deg;
  std::string_view abbreviation;
};

// The 88 IAU constellations, by abbreviation (as constellation_names.dat
// spells them), sorted by abbreviation in byte order.
struct ConstellationName {
  std::string_view abbreviation;
  std::string_view name;
};

std::span<const CatalogueStar> brightStars();                  // in HR order
std::span<const ConstellationSegment> constellationLines();
std::span<const ConstellationLabel> constellationLabels();
std::span<const BoundaryZone> constellationBoundaries();       // in the order of the search
std::span<const ConstellationName> constellationNames();

// The full name of a constellation from its abbreviation; empty if unknown.
std::string_view constellationName(std::string_view abbreviation);

// The IAU constellation containing a place, by Roman's (1987) method: the
// J2000 place is precessed to the mean equator and equinox of B1875.0 with
// the IAU 1976 (Lieske) precession, which reproduces Newcomb's to well
// within the table's precision over 1875-2000 (ERFA eraEpb2jd(1875.0),
// eraPmat76), and the boundary table is scanned in order for the first zone
// with raLow <= RA < raHigh and Dec >= decLow.
//   raJ2000Rad, decJ2000Rad: mean equator and equinox of J2000.0, radians
//   (any RA; a Dec beyond +-pi/2 or a non-finite value gives "").
// Returns the IAU three-letter abbreviation, e.g. "UMi".
std::string_view constellationOf(double raJ2000Rad, double decJ2000Rad);

// The last answer of constellationOf below and the part of its boundary zone
// around the place that gives it: a box in the B1875.0 place (RA in hours,
// raLow <= RA < raHigh, decLow <= Dec < decHigh, degrees) that no zone
// earlier in the search's order meets; and the same box less 1e-8 radian on
// each side as tests on the B1875.0 unit vector (z against the sines of its
// Dec edges; x, y turned to the RA's middle against the cosine of its half
// width), for places given with their vector.
struct ConstellationCache {
  bool valid = false;
  double raLowHours = 0.0, raHighHours = 0.0;
  double decLowDeg = 0.0, decHighDeg = 0.0;
  std::string_view abbreviation;
  bool inner = false;                       // the tests below are set (the box is wider than its margins)
  double zLow = 0.0, zHigh = 0.0;           // sin(decLow + m), sin(decHigh - m)
  double cosMiddle = 0.0, sinMiddle = 0.0;  // the RA's middle
  double cosHalf = 0.0;                     // cos(half width - m); the whole circle: below -1
};

std::string_view constellationOf(ConstellationCache& cache, double raJ2000Rad, double decJ2000Rad);

// The same with the place's unit vector too (ICRS taken as J2000.0, from the
// same place within 1e-12 radian): inside the cache's box by more than its
// margins the answer is kept without turning the place to angles.
std::string_view constellationOf(ConstellationCache& cache, double raJ2000Rad, double decJ2000Rad,
                                 const double directionJ2000[3]);

}  // namespace cometpos::sky
