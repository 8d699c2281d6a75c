// The compiled sky tables against the data files read again here, and the
// constellation of a place against a second formulation of Roman's table.
#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "skydata/sky_catalogue.h"

namespace {

using cometpos::sky::constellationOf;
using cometpos::sky::ConstellationCache;

constexpr double kDeg = ERFA_DPI / 180.0;
// The directory arrives as a macro set by the build, so the tests read the data files in place,
// whatever the working directory.
const std::string kDataDir = COMETPOS_SKYDATA_DIR;

// A missing file is recorded as a failure with its name and then gives no lines. gtest's ASSERT
// macros cannot be used in a function that returns a value, so callers go on and must cope with an
// empty vector.
std::vector<std::string> fileLines(const std::string& name) {
  std::ifstream in(kDataDir + "/" + name);
  EXPECT_TRUE(in) << name;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One line of the boundary file: RA limits in hours and the lower Dec in degrees, both for equinox
// B1875. There is no upper Dec, so a zone reaches to the pole unless another zone takes precedence
// above it.
struct RawZone {
  double raLow, raHigh, decLow;
  std::string abbreviation;
};

// Keeps the zones in the file's order. The table is compared with them index by index, and the
// reference search breaks ties by position.
std::vector<RawZone> rawZones() {
  std::vector<RawZone> zones;
  for (const std::string& line : fileLines("constellation_boundaries_roman1987.dat")) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    RawZone zone;
    fields >> zone.raLow >> zone.raHigh >> zone.decLow >> zone.abbreviation;
    zones.push_back(zone);
  }
  return zones;
}

// J2000 -> B1875 by the textbook rotation with the IAU 1976 Euler angles
// (zeta, z, theta of eraPrec76), not through a matrix.
void precessToB1875(double ra, double dec, double& raB1875Hours, double& decB1875Deg) {
  // Takes J2000 radians and gives B1875 hours and degrees, the units of the zones. Below, a, b and
  // c are the components of the rotated unit vector: c is the sine of the new Dec, and a and b
  // give the new RA less z.
  double b1, b2, zeta, z, theta;
  eraEpb2jd(1875.0, &b1, &b2);
  eraPrec76(ERFA_DJ00, 0.0, b1, b2, &zeta, &z, &theta);
  const double a = std::cos(dec) * std::sin(ra + zeta);
  const double b = std::cos(theta) * std::cos(dec) * std::cos(ra + zeta) - std::sin(theta) * std::sin(dec);
  const double c = std::sin(theta) * std::cos(dec) * std::cos(ra + zeta) + std::cos(theta) * std::sin(dec);
  double raOut = std::atan2(a, b) + z;
  raOut = std::fmod(raOut, 2 * ERFA_DPI);
  // fmod keeps the sign of its argument, so a negative angle needs one more turn.
  if (raOut < 0) raOut += 2 * ERFA_DPI;
  raB1875Hours = raOut / kDeg / 15.0;
  // A tiny negative angle plus a full turn can round to the full turn itself, which is 24h. The RA
  // ranges exclude their upper end, so 24h must become 0h to fall in a zone.
  if (raB1875Hours >= 24.0) raB1875Hours -= 24.0;
  // atan2 stays accurate near the poles, where asin(c) loses digits and fails if rounding takes c
  // past 1.
  decB1875Deg = std::atan2(c, std::hypot(a, b)) / kDeg;
}

// A second formulation of the table: of all zones whose RA range holds the
// place and whose lower Dec is at or below it, the one with the highest
// lower Dec (the first such in the file on a tie). It agrees with Roman's
// scan in the file's order only if the file is sorted as the scan needs.
std::string referenceConstellation(const std::vector<RawZone>& zones, double ra, double dec) {
  double raHours, decDeg;
  precessToB1875(ra, dec, raHours, decDeg);
  const RawZone* best = nullptr;
  for (const RawZone& zone : zones) {
    // The RA range is half open, so a place on an edge shared by two zones belongs to the eastern
    // one. For a place at Dec 30 and zones from -10, 20 and 50, the last is out and 20 beats -10.
    // The strict > keeps the earlier zone on a tie.
    if (raHours >= zone.raLow && raHours < zone.raHigh && decDeg >= zone.decLow &&
        (best == nullptr || zone.decLow > best->decLow)) {
      best = &zone;
    }
  }
  return best ? best->abbreviation : "";
}

TEST(SkyTables, StarsAreTheCatalogueToMagnitude6_5) {
  std::map<int, std::string> raw;  // HR -> line, V <= 6.5
  for (const std::string& line : fileLines("bsc5.dat")) {
    // The last field read ends at column 107, so shorter lines are passed over, as are entries
    // with blank position columns.
    if (line.size() < 107 || line.substr(75, 15).find_first_not_of(' ') == std::string::npos) continue;
    const std::string v = line.substr(102, 5);
    // A magnitude field without a digit would make std::stod throw, so it is tested first.
    if (v.find_first_of("0123456789") == std::string::npos || std::stod(v) > 6.5) continue;
    raw[std::stoi(line.substr(0, 4))] = line;
  }
  const auto stars = cometpos::sky::brightStars();
  ASSERT_EQ(stars.size(), raw.size());
  for (const auto& star : stars) {
    const auto it = raw.find(star.hr);
    ASSERT_NE(it, raw.end()) << star.hr;
    const std::string& line = it->second;
    // RA is in hours, minutes and seconds, at 15 degrees an hour: 06 45 08.9 is 15 * 6.752472 =
    // 101.287083 degrees.
    const double ra = 15.0 * (std::stod(line.substr(75, 2)) + std::stod(line.substr(77, 2)) / 60.0 +
                              std::stod(line.substr(79, 4)) / 3600.0);
    double dec = std::stod(line.substr(84, 2)) + std::stod(line.substr(86, 2)) / 60.0 +
                 std::stod(line.substr(88, 2)) / 3600.0;
    // The sign is applied after the sum, since a Dec of -00 30 00 would lose it if read with the
    // degrees: it must give -0.5, not 0.5.
    if (line[83] == '-') dec = -dec;
    EXPECT_NEAR(star.raJ2000Deg, ra, 1e-9) << star.hr;
    EXPECT_NEAR(star.decJ2000Deg, dec, 1e-9) << star.hr;
    EXPECT_DOUBLE_EQ(star.vMag, std::stod(line.substr(102, 5))) << star.hr;
  }
  // Sirius, the brightest, as the catalogue prints it: 06 45 08.9 -16 42 58, V -1.46.
  const auto sirius = std::find_if(stars.begin(), stars.end(), [](const auto& s) { return s.hr == 2491; });
  ASSERT_NE(sirius, stars.end());
  EXPECT_NEAR(sirius->raJ2000Deg, 15.0 * (6 + 45 / 60.0 + 8.9 / 3600.0), 1e-9);
  EXPECT_NEAR(sirius->decJ2000Deg, -(16 + 42 / 60.0 + 58 / 3600.0), 1e-9);
  EXPECT_DOUBLE_EQ(sirius->vMag, -1.46);
}

TEST(SkyTables, BoundariesNamesFiguresAndLabels) {
  const auto zones = rawZones();
  const auto table = cometpos::sky::constellationBoundaries();
  ASSERT_EQ(table.size(), zones.size());
  // The order is checked as well as the content, because a scan that stops at the first matching
  // zone depends on it.
  for (std::size_t i = 0; i < zones.size(); ++i) {
    EXPECT_DOUBLE_EQ(table[i].raLowB1875Hours, zones[i].raLow) << i;
    EXPECT_DOUBLE_EQ(table[i].raHighB1875Hours, zones[i].raHigh) << i;
    EXPECT_DOUBLE_EQ(table[i].decLowB1875Deg, zones[i].decLow) << i;
    EXPECT_EQ(table[i].abbreviation, zones[i].abbreviation) << i;
    EXPECT_FALSE(cometpos::sky::constellationName(table[i].abbreviation).empty()) << i;
  }
  EXPECT_EQ(cometpos::sky::constellationNames().size(), 88u);
  EXPECT_EQ(cometpos::sky::constellationName("Boo"), "Bo\xc3\xb6tes");
  EXPECT_EQ(cometpos::sky::constellationName("UMa"), "Ursa Major");
  EXPECT_EQ(cometpos::sky::constellationName("Xyz"), "");

  const auto labels = cometpos::sky::constellationLabels();
  EXPECT_EQ(labels.size(), 89u);  // Serpens twice
  std::map<std::string_view, int> seen;
  for (const auto& label : labels) {
    ++seen[label.abbreviation];
    EXPECT_FALSE(label.name.empty());
    EXPECT_GE(label.raJ2000Deg, 0.0);
    EXPECT_LT(label.raJ2000Deg, 360.0);
  }
  EXPECT_EQ(seen.size(), 88u);
  // With 89 labels over 88 abbreviations, two for Ser leave exactly one for each of the others.
  EXPECT_EQ(seen["Ser"], 2);

  // Every figure ends on a catalogue star (within the figures' 0.5" rounding).
  const auto stars = cometpos::sky::brightStars();
  const auto segments = cometpos::sky::constellationLines();
  EXPECT_GT(segments.size(), 700u);
  int endsOnAStar = 0;
  for (const auto& s : segments) {
    for (const auto& star : stars) {
      double a[3], b[3];
      // Unit vectors make the separation right across RA 0h and near the poles, where differences
      // of coordinates are not.
      eraS2c(s.ra1J2000Deg * kDeg, s.dec1J2000Deg * kDeg, a);
      eraS2c(star.raJ2000Deg * kDeg, star.decJ2000Deg * kDeg, b);
      if (eraSepp(a, b) < 20.0 / 3600.0 * kDeg) {
        ++endsOnAStar;
        // Stopping at the first match counts a segment once at most, even where two stars lie
        // within 20" of its end.
        break;
      }
    }
  }
  // The product is taken before the integer division, so 700 segments ask for more than 630.
  EXPECT_GT(endsOnAStar, static_cast<int>(segments.size() * 9 / 10));
}

struct KnownStar {
  int hr;
  const char* name;
  const char* constellation;
};

TEST(ConstellationOf, KnownStars) {
  const KnownStar known[] = {
      {424, "Polaris", "UMi"},     {2491, "Sirius", "CMa"},     {2061, "Betelgeuse", "Ori"},
      {5459, "Alpha Centauri", "Cen"}, {7001, "Vega", "Lyr"},   {7924, "Deneb", "Cyg"},
      {1713, "Rigel", "Ori"},      {1457, "Aldebaran", "Tau"},  {6134, "Antares", "Sco"},
      {2326, "Canopus", "Car"},    {8728, "Fomalhaut", "PsA"},  {472, "Achernar", "Eri"},
      {5340, "Arcturus", "Boo"},   {3982, "Regulus", "Leo"},    {5056, "Spica", "Vir"},
      {2990, "Pollux", "Gem"},     {1708, "Capella", "Aur"},    {7557, "Altair", "Aql"},
      {15, "Alpheratz", "And"},    {8781, "Markab", "Peg"},     {4730, "Acrux", "Cru"},
      {7228, "Sigma Octantis", "Oct"}};
  const auto stars = cometpos::sky::brightStars();
  for (const KnownStar& k : known) {
    // The HR number finds the star; its name serves only the failure messages.
    const auto star = std::find_if(stars.begin(), stars.end(), [&](const auto& s) { return s.hr == k.hr; });
    ASSERT_NE(star, stars.end()) << k.name;
    EXPECT_EQ(constellationOf(star->raJ2000Deg * kDeg, star->decJ2000Deg * kDeg), k.constellation) << k.name;
  }
}

TEST(ConstellationOf, AgreesWithTheSecondFormulationOnRandomPlaces) {
  const auto zones = rawZones();
  // A fixed seed repeats the same places on every run, so a failure can be reproduced with the
  // same standard library.
  std::mt19937_64 random(20260101);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  std::map<std::string, int> found;
  for (int i = 0; i < 10000; ++i) {
    const double ra = 2 * ERFA_DPI * uniform(random);
    // The area between two parallels goes with the difference of their sines, so the sine is drawn
    // evenly: 0.75 gives asin(0.5), Dec 30. An even draw of Dec itself would crowd the poles.
    const double dec = std::asin(2 * uniform(random) - 1);  // uniform on the sphere
    const std::string expected = referenceConstellation(zones, ra, dec);
    ASSERT_EQ(constellationOf(ra, dec), expected) << "RA " << ra / kDeg << " Dec " << dec / kDeg;
    ++found[expected];
  }
  EXPECT_GE(found.size(), 80u);  // the whole sky, not a corner of it
}

// Places 0.5' either side of every edge of every zone (its lower Dec edge and
// its two RA edges), set in B1875 and carried back to J2000.
TEST(ConstellationOf, AgreesWithinAnArcminuteOfTheBoundaries) {
  const auto zones = rawZones();
  double b1, b2, precession[3][3];
  eraEpb2jd(1875.0, &b1, &b2);
  // This matrix turns J2000 into B1875. eraTrxp below applies its transpose, which for a rotation
  // is the inverse.
  eraPmat76(b1, b2, precession);
  const auto fromB1875 = [&](double raHours, double decDeg, double& ra, double& dec) {
    double b1875[3], j2000[3];
    eraS2c(raHours * 15.0 * kDeg, decDeg * kDeg, b1875);
    eraTrxp(precession, b1875, j2000);
    eraC2s(j2000, &ra, &dec);
  };
  const double half = 0.5 / 60.0;  // degrees
  int checked = 0, changesAcross = 0;
  for (const RawZone& zone : zones) {
    // A zone that starts at the south pole has nothing below its edge, so the edge is moved up to
    // leave room for a place on each side.
    const double decLow = std::max(zone.decLow, -89.9);
    for (double f : {0.1, 0.5, 0.9}) {
      const double raMid = zone.raLow + f * (zone.raHigh - zone.raLow);
      const double decMid = std::min(decLow + 0.5, 89.9);
      struct Place {
        double raHours, decDeg;
      };
      // The same 0.5' on the sky spans more RA away from the equator: 0.00056h at Dec 0, twice
      // that at Dec 60. The floor of 0.01 keeps the step finite near a pole.
      const double raHalf = half / 15.0 / std::max(std::cos(decMid * kDeg), 0.01);
      const Place pairs[][2] = {{{raMid, decLow - half}, {raMid, decLow + half}},
                                {{zone.raLow - raHalf, decMid}, {zone.raLow + raHalf, decMid}},
                                {{zone.raHigh - raHalf, decMid}, {zone.raHigh + raHalf, decMid}}};
      for (const auto& pair : pairs) {
        std::string names[2];
        for (int side = 0; side < 2; ++side) {
          // Steps across 0h are brought back into the day: -0.0006h becomes 23.9994h and 24.0006h
          // becomes 0.0006h.
          double raHours = std::fmod(pair[side].raHours + 24.0, 24.0);
          double ra, dec;
          fromB1875(raHours, std::clamp(pair[side].decDeg, -89.99, 89.99), ra, dec);
          names[side] = std::string(constellationOf(ra, dec));
          ASSERT_EQ(names[side], referenceConstellation(zones, ra, dec))
              << zone.abbreviation << " B1875 " << raHours << "h " << pair[side].decDeg;
          ++checked;
        }
        // Names may agree across an edge, since adjoining zones can belong to one constellation.
        if (names[0] != names[1]) ++changesAcross;
      }
    }
  }
  // Each zone gives 18 checks, from 3 fractions, 3 pairs and 2 sides, so this needs at least 112
  // zones.
  EXPECT_GT(checked, 2000);
  EXPECT_GT(changesAcross, 300);  // the places straddle real boundaries
}

// The kept zone along tracks: slow ones (0.5' a step) and fast ones (1 degree
// a step) in random directions, across boundaries and over the poles, and
// jumps about the sky: the answer at every step is the reference's, with
// the place's angles alone and with its vector too.
TEST(ConstellationOf, AKeptZoneGivesTheSearchsAnswerAlongTracks) {
  const auto zones = rawZones();
  std::mt19937_64 random(20270104);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  int changes = 0;
  for (double stepDeg : {0.5 / 60.0, 1.0, 90.0}) {
    for (int track = 0; track < 40; ++track) {
      ConstellationCache cache, withVector;
      double ra = 2 * ERFA_DPI * uniform(random), dec = std::asin(2 * uniform(random) - 1);
      const double heading = 2 * ERFA_DPI * uniform(random);
      std::string_view last;
      for (int k = 0; k < 150; ++k) {
        double direction[3];
        eraS2c(ra, dec, direction);
        const std::string_view got = constellationOf(cache, ra, dec);
        ASSERT_EQ(got, referenceConstellation(zones, ra, dec)) << "RA " << ra / kDeg << " Dec " << dec / kDeg;
        ASSERT_EQ(constellationOf(withVector, ra, dec, direction), got) << "RA " << ra / kDeg << " Dec " << dec / kDeg;
        if (k > 0 && got != last) ++changes;
        last = got;
        // One step along a great circle from (ra, dec), bearing `heading`.
        const double d = stepDeg * kDeg * (stepDeg > 10 ? uniform(random) : 1.0);
        const double sinDec = std::sin(dec) * std::cos(d) + std::cos(dec) * std::sin(d) * std::cos(heading);
        const double nextDec = std::asin(std::clamp(sinDec, -1.0, 1.0));
        ra += std::atan2(std::sin(heading) * std::sin(d) * std::cos(dec), std::cos(d) - std::sin(dec) * sinDec);
        dec = nextDec;
      }
    }
  }
  EXPECT_GT(changes, 200);  // the tracks cross many boundaries
  ConstellationCache cache;
  EXPECT_EQ(constellationOf(cache, std::nan(""), 0.0), "");
  EXPECT_EQ(constellationOf(cache, 0.0, 5.0 * kDeg), "Psc");
}

TEST(ConstellationOf, PolesWrapAndBadInput) {
  // At a pole RA has no meaning, so the answer must not depend on it.
  for (double ra : {0.0, 1.0, 3.0, 6.0}) {
    EXPECT_EQ(constellationOf(ra, ERFA_DPI / 2), "UMi") << ra;
    EXPECT_EQ(constellationOf(ra, -ERFA_DPI / 2), "Oct") << ra;
  }
  // RA 0h and 24h, and beyond, name the same place.
  for (double dec : {-60.0, -30.0, -5.0, 0.0, 5.0, 20.0, 29.0, 45.0, 70.0}) {
    const std::string_view at0 = constellationOf(0.0, dec * kDeg);
    EXPECT_EQ(constellationOf(2 * ERFA_DPI, dec * kDeg), at0) << dec;
    EXPECT_EQ(constellationOf(-2 * ERFA_DPI, dec * kDeg), at0) << dec;
    // These two places lie 2e-13 rad apart on either side of 0h, so a slip in the wrap would show
    // as different names.
    EXPECT_EQ(constellationOf(1e-13, dec * kDeg), constellationOf(2 * ERFA_DPI - 1e-13, dec * kDeg)) << dec;
  }
  EXPECT_EQ(constellationOf(0.0, 5.0 * kDeg), "Psc");
  EXPECT_EQ(constellationOf(std::nan(""), 0.0), "");
  // A Dec of 2 rad is past the pole at 1.5708, and the answer is empty, not the constellation of a
  // folded or clamped place.
  EXPECT_EQ(constellationOf(0.0, 2.0), "");
  EXPECT_EQ(constellationOf(INFINITY, 0.0), "");
}

}  // namespace
