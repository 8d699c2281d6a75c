// The telescopic tables against the data files, read again here by a plain
// scan of their text, and every region query against a scan of the whole
// table with the separation taken another way (the vector form, atan2 of
// the cross and dot products).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "skydata/telescopic_catalogue.h"

namespace {

namespace sky = cometpos::sky;

constexpr double kDeg = std::numbers::pi / 180.0;
const std::string kDataDir = COMETPOS_SKYDATA_DIR;

std::string fileText(const std::string& name) {
  std::ifstream in(kDataDir + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text after `key` from `pos` on, moving pos past the key.
const char* after(const std::string& text, std::size_t& pos, const std::string& key) {
  pos = text.find(key, pos);
  if (pos == std::string::npos) return nullptr;
  pos += key.size();
  return text.c_str() + pos;
}

std::string quoted(const std::string& text, std::size_t& pos, const std::string& key) {
  if (!after(text, pos, key + "\"")) return {};
  const std::size_t end = text.find('"', pos);
  std::string value = text.substr(pos, end - pos);
  pos = end + 1;
  return value;
}

// The next "coordinates":[LON,LAT] as RA (LON + 360 when negative) and Dec.
std::pair<double, double> coordinates(const std::string& text, std::size_t& pos) {
  char* end = nullptr;
  const double lon = std::strtod(after(text, pos, "\"coordinates\":["), &end);
  return {lon < 0 ? lon + 360.0 : lon, std::strtod(end + 1, nullptr)};
}

struct RawStar {
  int hip;
  double mag, ra, dec;
};

// stars.14.json, feature by feature: "id":N ... "mag":M ... "coordinates":[RA,DEC].
const std::vector<RawStar>& rawStars() {
  static const std::vector<RawStar> stars = [] {
    const std::string text = fileText("stars.14.json");
    std::vector<RawStar> result;
    std::size_t pos = 0;
    while (const char* id = after(text, pos, "\"id\":")) {
      RawStar s{};
      s.hip = std::atoi(id);
      s.mag = std::strtod(after(text, pos, "\"mag\":"), nullptr);
      std::tie(s.ra, s.dec) = coordinates(text, pos);
      result.push_back(s);
    }
    return result;
  }();
  return stars;
}

using Vec = std::array<double, 3>;

Vec unit(double raRad, double decRad) {
  return {std::cos(decRad) * std::cos(raRad), std::cos(decRad) * std::sin(raRad), std::sin(decRad)};
}

double separation(const Vec& a, const Vec& b) {
  const Vec c{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  return std::atan2(std::hypot(c[0], c[1], c[2]), a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
}

struct CapCase {
  double raDeg, decDeg, radiusDeg, mag;
};

// Poles, RA 0h/24h, zone and bin edges, tiny and huge caps; magnitude limits
// 6, 8 and 12.
const CapCase kCaps[] = {
    {0, 90, 5, 12},          // on the north pole
    {123, 89.5, 2, 12},      // over the north pole
    {37.9545, 89.2641, 0.25, 12},  // Polaris
    {0, -90, 10, 8},         // on the south pole
    {210, -88, 3, 12},       // over the south pole
    {359.9, 10, 3, 12},      // across 0h from the east
    {0.05, -30, 1, 12},      // across 0h from the west
    {-0.5, 45, 8, 12},       // a negative RA, taken modulo 360
    {360 * 3 + 10, 20, 2, 12},  // an RA beyond 360
    {0, 0, 0.25, 12},        // on a bin and zone corner
    {83.8221, -5.3911, 0.25, 12},  // M 42, tiny
    {101.2872, -16.7161, 0.5, 12},  // Sirius
    {270, 2, 1, 12},         // on a zone edge
    {266.4, -29, 1, 12},     // the galactic centre, crowded
    {30, 50, 30, 8},
    {0, 0, 60, 8},           // a 120-degree field
    {180, 45, 90, 6},        // a hemisphere
    {90, -30, 90, 8},
    {300, 70, 75, 8},        // over the pole, wide
    {90, -30, 120, 6},       // more than a hemisphere
    {10, 10, 180, 6},        // the whole sky
    {45, -60, 15, 12},
};

std::vector<int> hipsOf(const std::vector<sky::HipparcosStar>& stars) {
  std::vector<int> hips;
  for (const auto& s : stars) hips.push_back(s.hip);
  return hips;
}

// The query against the scan of every star; stars within 1e-9 rad of the
// edge are left out of both (the two separations may differ by rounding).
void expectQueryMatchesScan(const CapCase& c) {
  static const std::vector<Vec> places = [] {
    std::vector<Vec> v;
    for (std::size_t i = 0; i < sky::hipparcosStarCount(); ++i) {
      const auto s = sky::hipparcosStar(i);
      v.push_back(unit(s.raJ2000Deg * kDeg, s.decJ2000Deg * kDeg));
    }
    return v;
  }();
  const sky::SkyCap cap{c.raDeg * kDeg, c.decDeg * kDeg, c.radiusDeg * kDeg};
  const Vec centre = unit(cap.raJ2000Rad, cap.decJ2000Rad);
  std::set<int> expected, edge;
  for (std::size_t i = 0; i < places.size(); ++i) {
    const auto s = sky::hipparcosStar(i);
    if (s.vMag > c.mag) continue;
    const double d = separation(centre, places[i]);
    if (std::abs(d - cap.radiusRad) < 1e-9) {
      edge.insert(s.hip);
    } else if (d < cap.radiusRad) {
      expected.insert(s.hip);
    }
  }
  const auto found = sky::starsInCap(cap, c.mag);
  std::vector<int> hips = hipsOf(found);
  std::set<int> got(hips.begin(), hips.end());
  EXPECT_EQ(got.size(), hips.size()) << "a star twice";
  for (int hip : edge) got.erase(hip);
  EXPECT_EQ(got, expected) << c.raDeg << " " << c.decDeg << " r " << c.radiusDeg << " mag " << c.mag;
  for (const auto& s : found) EXPECT_LE(s.vMag, c.mag);
}

TEST(HipparcosTable, HoldsEveryRawStarToMagnitude12AtItsPlace) {
  std::map<int, RawStar> raw;
  for (const RawStar& s : rawStars()) {
    if (s.mag <= 12.0) raw[s.hip] = s;
  }
  ASSERT_EQ(rawStars().size(), 118216u);
  ASSERT_EQ(raw.size(), 117681u);
  ASSERT_EQ(sky::hipparcosStarCount(), raw.size());
  std::set<int> seen;
  for (std::size_t i = 0; i < sky::hipparcosStarCount(); ++i) {
    const auto star = sky::hipparcosStar(i);
    ASSERT_TRUE(seen.insert(star.hip).second) << star.hip;
    const auto it = raw.find(star.hip);
    ASSERT_NE(it, raw.end()) << star.hip;
    // The data's resolution, 1e-4 degree and 0.01 magnitude.
    double dRa = std::abs(star.raJ2000Deg - it->second.ra);
    dRa = std::min(dRa, 360.0 - dRa);
    EXPECT_LE(dRa, 0.5e-4 + 1e-9) << star.hip;
    EXPECT_LE(std::abs(star.decJ2000Deg - it->second.dec), 0.5e-4 + 1e-9) << star.hip;
    EXPECT_NEAR(star.vMag, it->second.mag, 0.005 + 1e-9) << star.hip;
    EXPECT_GE(star.raJ2000Deg, 0.0);
    EXPECT_LT(star.raJ2000Deg, 360.0);
  }
}

TEST(HipparcosTable, KnownStars) {
  struct Known {
    int hip;
    double ra, dec, v;
  };
  // As stars.14.json writes them (RA from its longitude, +360 when negative).
  const Known known[] = {
      {32349, 101.2872, -16.7161, -1.44},  // Sirius
      {11767, 37.9545, 89.2641, 1.97},     // Polaris
      {91262, 360 - 80.7653, 38.7837, 0.03},  // Vega
      {120415, 360 - 54.9807, -67.3732, 10.86},  // faint, the last numbers
      {11558, 37.2278, 12.0892, 12.0},     // at the limit, kept
      {48752, 149.1578, -89.7824, 7.84},   // nearest the south pole
  };
  for (const Known& k : known) {
    const auto star = sky::findHipparcosStar(k.hip);
    ASSERT_TRUE(star) << k.hip;
    EXPECT_NEAR(star->raJ2000Deg, k.ra, 1e-9) << k.hip;
    EXPECT_NEAR(star->decJ2000Deg, k.dec, 1e-9) << k.hip;
    EXPECT_DOUBLE_EQ(star->vMag, k.v) << k.hip;
  }
  EXPECT_FALSE(sky::findHipparcosStar(6));     // V 12.31: beyond the table
  EXPECT_FALSE(sky::findHipparcosStar(3460));  // V 12.01
  EXPECT_FALSE(sky::findHipparcosStar(0));
}

TEST(HipparcosRegions, CapQueriesFindWhatAScanOfTheTableFinds) {
  for (const CapCase& c : kCaps) expectQueryMatchesScan(c);
  // And caps anywhere, of any size, for every magnitude limit.
  std::mt19937 random(26);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  for (int i = 0; i < 40; ++i) {
    const double ra = 360 * uniform(random);
    const double dec = std::asin(2 * uniform(random) - 1) / kDeg;
    const double radius = 0.1 * std::pow(1200.0, uniform(random));  // 0.1 ... 120 deg
    const double mags[] = {6, 8, 10, 12};
    expectQueryMatchesScan({ra, dec, radius, mags[i % 4]});
  }
}

TEST(HipparcosRegions, QueriesOfAField) {
  // A 2-degree field about Sirius to magnitude 10: the star itself, brightest.
  const auto stars = sky::starsInCap({101.2872 * kDeg, -16.7161 * kDeg, 1.0 * kDeg}, 10);
  ASSERT_FALSE(stars.empty());
  EXPECT_EQ(std::min_element(stars.begin(), stars.end(),
                             [](const auto& a, const auto& b) { return a.vMag < b.vMag; })->hip,
            32349);
  // The same query gives the same stars in the same order.
  EXPECT_EQ(hipsOf(sky::starsInCap({101.2872 * kDeg, -16.7161 * kDeg, 1.0 * kDeg}, 10)), hipsOf(stars));
  // The whole sky to 12 is the table; an infinite limit is the table's.
  EXPECT_EQ(sky::starsInCap({0, 0, 4.0}, 12).size(), sky::hipparcosStarCount());
  EXPECT_EQ(sky::starsInCap({1, 0.5, 0.1}, INFINITY).size(), sky::starsInCap({1, 0.5, 0.1}, 12).size());
  // Nothing for what is not a cap or not a limit.
  EXPECT_TRUE(sky::starsInCap({0, 0, 0.1}, NAN).empty());
  EXPECT_TRUE(sky::starsInCap({NAN, 0, 0.1}, 12).empty());
  EXPECT_TRUE(sky::starsInCap({0, 2.0, 0.1}, 12).empty());
  EXPECT_TRUE(sky::starsInCap({0, 0, -0.1}, 12).empty());
  EXPECT_TRUE(sky::starsInCap({0, 0, INFINITY}, 12).empty());
}

TEST(HipparcosRegions, CapContains) {
  const sky::SkyCap cap{359.5 * kDeg, 89.0 * kDeg, 2.0 * kDeg};
  EXPECT_TRUE(sky::capContains(cap, 179.5 * kDeg, 89.5 * kDeg));  // over the pole
  EXPECT_TRUE(sky::capContains(cap, 0.5 * kDeg, 88.0 * kDeg));    // across 0h
  EXPECT_FALSE(sky::capContains(cap, 359.5 * kDeg, 86.9 * kDeg));
  EXPECT_TRUE(sky::capContains({0, 0, 1e-3}, 0, 1e-3));           // the edge belongs to the cap
  EXPECT_FALSE(sky::capContains({0, 0, 1e-3}, 0, 1.0001e-3));
  EXPECT_TRUE(sky::capContains({0, 0, std::numbers::pi}, std::numbers::pi, 0));
  EXPECT_FALSE(sky::capContains({0, 0, 1}, NAN, 0));
  EXPECT_FALSE(sky::capContains({0, 0, 1}, 0, 1.6));
}

TEST(HipparcosNames, BrightStarsByName) {
  const sky::StarName* sirius = sky::starName(32349);
  ASSERT_NE(sirius, nullptr);
  EXPECT_EQ(sirius->properName, "Sirius");
  EXPECT_EQ(sirius->bayer, "\xce\xb1");  // alpha
  EXPECT_EQ(sirius->flamsteed, "9");
  EXPECT_EQ(sirius->constellation, "CMa");
  const sky::StarName* polaris = sky::starName(11767);
  ASSERT_NE(polaris, nullptr);
  EXPECT_EQ(polaris->properName, "Polaris");
  EXPECT_EQ(polaris->constellation, "UMi");
  const sky::StarName* rigil = sky::starName(71683);  // a component digit
  ASSERT_NE(rigil, nullptr);
  EXPECT_EQ(rigil->bayer, "\xce\xb1" "1");
  EXPECT_EQ(rigil->flamsteed, "");
  // The data's "undefined3" is no Bayer letter: the name and 43 Eri stay.
  const sky::StarName* beemim = sky::starName(20535);
  ASSERT_NE(beemim, nullptr);
  EXPECT_EQ(beemim->properName, "Beemim");
  EXPECT_EQ(beemim->bayer, "");
  EXPECT_EQ(beemim->flamsteed, "43");
  EXPECT_EQ(sky::starName(1), nullptr);       // no name
  EXPECT_EQ(sky::starName(74432), nullptr);   // a variable star's number only
  EXPECT_EQ(sky::starName(3829), nullptr);    // van Maanen's Star, V 12.37: not in the table

  // The entries of starnames.json with a name, a Bayer letter or a Flamsteed
  // number, for a star of the table, counted from the raw file.
  std::set<int> table;
  for (std::size_t i = 0; i < sky::hipparcosStarCount(); ++i) table.insert(sky::hipparcosStar(i).hip);
  const auto names = sky::starNames();
  EXPECT_EQ(names.size(), 3551u);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) {
      EXPECT_LT(names[i - 1].hip, names[i].hip);
    }
    EXPECT_EQ(table.count(names[i].hip), 1u) << names[i].hip;
    EXPECT_FALSE(names[i].properName.empty() && names[i].bayer.empty() && names[i].flamsteed.empty());
    if (!names[i].bayer.empty() || !names[i].flamsteed.empty()) {
      EXPECT_EQ(names[i].constellation.size(), 3u) << names[i].hip;
    }
  }
}

struct RawDso {
  std::string id, designation, type, mag, dim;
  double ra, dec;
};

const std::vector<RawDso>& rawDsos() {
  static const std::vector<RawDso> dsos = [] {
    const std::string text = fileText("dsos.14.json");
    std::vector<RawDso> result;
    std::size_t pos = 0;
    while (true) {
      RawDso d;
      d.id = quoted(text, pos, "\"id\":");
      if (pos == std::string::npos) break;
      d.designation = quoted(text, pos, "\"desig\":");
      d.type = quoted(text, pos, "\"type\":");
      d.mag = quoted(text, pos, "\"mag\":");
      d.dim = quoted(text, pos, "\"dim\":");
      std::tie(d.ra, d.dec) = coordinates(text, pos);
      result.push_back(d);
    }
    return result;
  }();
  return dsos;
}

TEST(DeepSkyTable, HoldsEveryObjectOfTheDataWithItsDesignation) {
  ASSERT_EQ(rawDsos().size(), 15809u);
  std::multiset<std::pair<std::string, std::string>> raw, table;
  std::size_t beyondPole = 0;
  std::set<std::string> implausible;
  for (const RawDso& d : rawDsos()) {
    if (std::abs(d.dec) > 90) {
      ++beyondPole;  // the data's two supernova remnants at Dec 255 and 120
      continue;
    }
    // A galaxy brighter than 8 outside the Messier, NGC and IC lists has a
    // magnitude it cannot have (the Large Magellanic Cloud aside): left out.
    const bool galaxy = d.type == "g" || d.type == "s" || d.type == "s0" || d.type == "e" || d.type == "i" ||
                        d.type == "sd";
    const auto listed = [](const std::string& n) { return n.starts_with("M ") || n.starts_with("NGC ") || n.starts_with("IC "); };
    if (galaxy && std::stod(d.mag) < 8 && !listed(d.designation) && !listed(d.id) && d.designation != "LMC") {
      implausible.insert(d.designation);
      continue;
    }
    raw.insert({d.designation, d.id});
  }
  EXPECT_EQ(beyondPole, 2u);
  EXPECT_EQ(implausible, (std::set<std::string>{"LDN 528", "PGC 10074", "PGC 2831485", "PGC 4689212", "PK 353-04.1"}));
  for (std::size_t i = 0; i < sky::deepSkyObjectCount(); ++i) {
    const auto d = sky::deepSkyObject(i);
    table.insert({std::string(d.designation), std::string(d.catalogueId)});
  }
  EXPECT_EQ(sky::deepSkyObjectCount(), 15807u - 5u);
  EXPECT_EQ(table, raw);
}

TEST(DeepSkyTable, KnownObjects) {
  const auto m31 = sky::findDeepSkyObject("M 31");
  ASSERT_TRUE(m31);
  EXPECT_EQ(m31->designation, "M 31");
  EXPECT_EQ(m31->catalogueId, "NGC 224");
  EXPECT_EQ(m31->type, sky::DsoType::spiralGalaxy);
  EXPECT_EQ(sky::dsoTypeCode(m31->type), "s");
  EXPECT_EQ(sky::dsoTypeName(m31->type), "spiral galaxy");
  EXPECT_TRUE(sky::isGalaxy(m31->type));
  ASSERT_TRUE(m31->magnitude);
  EXPECT_NEAR(*m31->magnitude, 3.44, 1e-6);
  EXPECT_NEAR(m31->majorArcmin, 189.1, 1e-4);
  EXPECT_NEAR(m31->minorArcmin, 61.7, 1e-4);
  EXPECT_NEAR(m31->raJ2000Deg, 10.6847, 1e-9);
  EXPECT_NEAR(m31->decJ2000Deg, 41.26875, 1e-9);

  const auto ngc891 = sky::findDeepSkyObject("NGC 891");
  ASSERT_TRUE(ngc891);
  EXPECT_EQ(ngc891->catalogueId, "NGC 891");
  EXPECT_NEAR(ngc891->decJ2000Deg, 42.348319, 1e-9);
  EXPECT_NEAR(ngc891->majorArcmin, 13.5, 1e-5);
  EXPECT_NEAR(ngc891->minorArcmin, 2.5, 1e-5);

  const auto c41 = sky::findDeepSkyObject("C 41");  // the Hyades: one figure for the size
  ASSERT_TRUE(c41);
  EXPECT_EQ(c41->type, sky::DsoType::openCluster);
  EXPECT_EQ(c41->majorArcmin, 330.0);
  EXPECT_EQ(c41->minorArcmin, 330.0);
  // The Lagoon nebula and its cluster share "M 8"; the nebula has the magnitude.
  const auto m8 = sky::findDeepSkyObject("M 8");
  ASSERT_TRUE(m8);
  EXPECT_EQ(m8->type, sky::DsoType::brightNebula);
  EXPECT_NEAR(*m8->magnitude, 5.0, 1e-6);
  const auto lmc = sky::findDeepSkyObject("LMC");
  ASSERT_TRUE(lmc);
  EXPECT_EQ(lmc->catalogueId, "PGC 17223");
  EXPECT_EQ(lmc->raJ2000Deg, 80.8958);
  EXPECT_FALSE(sky::findDeepSkyObject("M 111"));

  // Every object against the data: type code, magnitude ("999" none), size.
  std::map<std::string, const RawDso*> byId;
  for (const RawDso& d : rawDsos()) byId[d.id] = &d;
  std::map<sky::DsoType, int> types;
  int withoutMagnitude = 0, withoutSize = 0;
  for (std::size_t i = 0; i < sky::deepSkyObjectCount(); ++i) {
    const auto d = sky::deepSkyObject(i);
    const RawDso& raw = *byId.at(std::string(d.catalogueId));
    ++types[d.type];
    EXPECT_EQ(sky::dsoTypeCode(d.type), raw.type) << raw.id;
    if (raw.mag == "999") {
      EXPECT_FALSE(d.magnitude) << raw.id;
      ++withoutMagnitude;
    } else {
      ASSERT_TRUE(d.magnitude) << raw.id;
      EXPECT_NEAR(*d.magnitude, std::stod(raw.mag), 1e-5) << raw.id;
    }
    if (raw.dim.empty()) {
      EXPECT_EQ(d.majorArcmin, 0.0) << raw.id;
      ++withoutSize;
    } else {
      EXPECT_NEAR(d.majorArcmin, std::stod(raw.dim), 1e-4 * d.majorArcmin) << raw.id;
    }
    EXPECT_NEAR(d.raJ2000Deg, raw.ra, 0.5e-6 + 1e-9) << raw.id;
    EXPECT_NEAR(d.decJ2000Deg, raw.dec, 0.5e-6 + 1e-9) << raw.id;
  }
  EXPECT_EQ(types.size(), static_cast<std::size_t>(sky::kDsoTypeCount));
  EXPECT_EQ(types[sky::DsoType::globularCluster], 142);
  EXPECT_EQ(withoutMagnitude, 1969 - 2);
  EXPECT_EQ(withoutSize, 5812 - 3);  // three of the galaxies left out give no size
}

TEST(DeepSkyRegions, CapQueriesFindWhatAScanOfTheTableFinds) {
  const CapCase caps[] = {
      {10.6847, 41.26875, 0.5, 14},  // M 31 and its companions
      {0, 90, 10, 14},
      {359.5, -20, 6, 14},  // across 0h
      {0, 0, 60, 10},
      {190, 12, 5, 14},   // the Virgo cluster
      {10, 10, 180, 8},
  };
  for (const CapCase& c : caps) {
    for (const bool withoutMagnitude : {false, true}) {
      const sky::SkyCap cap{c.raDeg * kDeg, c.decDeg * kDeg, c.radiusDeg * kDeg};
      const Vec centre = unit(cap.raJ2000Rad, cap.decJ2000Rad);
      std::multiset<std::string> expected, got;
      for (std::size_t i = 0; i < sky::deepSkyObjectCount(); ++i) {
        const auto d = sky::deepSkyObject(i);
        if (d.magnitude ? *d.magnitude > c.mag : !withoutMagnitude) continue;
        if (separation(centre, unit(d.raJ2000Deg * kDeg, d.decJ2000Deg * kDeg)) <= cap.radiusRad) {
          expected.insert(std::string(d.catalogueId));
        }
      }
      for (const auto& d : sky::dsosInCap(cap, c.mag, withoutMagnitude)) got.insert(std::string(d.catalogueId));
      EXPECT_FALSE(expected.empty()) << c.raDeg << " " << c.decDeg;
      EXPECT_EQ(got, expected) << c.raDeg << " " << c.decDeg << " r " << c.radiusDeg << " " << withoutMagnitude;
    }
  }
  // M 31 and its two companions within 0.7 degree, brighter than 9.
  std::set<std::string> near;
  for (const auto& d : sky::dsosInCap({10.6847 * kDeg, 41.26875 * kDeg, 0.7 * kDeg}, 9, false)) {
    near.insert(std::string(d.designation));
  }
  EXPECT_EQ(near, (std::set<std::string>{"M 31", "M 32", "M 110"}));
}

TEST(MilkyWay, TheFiveOutlines) {
  const auto rings = sky::milkyWay();
  ASSERT_EQ(rings.size(), 202u);  // 10, 113, 46, 27 and 6 rings in ol1 ... ol5
  std::size_t points = 0;
  int level = 1;
  for (const auto& ring : rings) {
    EXPECT_GE(ring.level, level);
    level = ring.level;
    ASSERT_GE(ring.points.size(), 4u);
    EXPECT_EQ(ring.points.front().raJ2000Deg, ring.points.back().raJ2000Deg);
    EXPECT_EQ(ring.points.front().decJ2000Deg, ring.points.back().decJ2000Deg);
    for (const auto& p : ring.points) {
      EXPECT_TRUE(sky::capContains(ring.bound, p.raJ2000Deg * kDeg, p.decJ2000Deg * kDeg));
      EXPECT_GE(p.raJ2000Deg, 0.0);
      EXPECT_LT(p.raJ2000Deg, 360.0);
    }
    points += ring.points.size();
  }
  EXPECT_EQ(level, 5);
  EXPECT_EQ(points, 30676u);
  // The first point of mw.json.
  EXPECT_EQ(rings[0].points[0].raJ2000Deg, 97.754);
  EXPECT_EQ(rings[0].points[0].decJ2000Deg, 34.659);
  // The brightest outline's rings are small: a chart culls them by their bound.
  for (const auto& ring : rings) {
    if (ring.level == 5) {
      EXPECT_LT(ring.bound.radiusRad, 30 * kDeg);
    }
  }
}

}  // namespace
