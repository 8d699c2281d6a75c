// How right the program's figures are: its sky positions, and each piece of
// the chain alone, against a rigorous reference (two-body orbit, ERFA's IAU
// 1976 precession and eraEpv00 Earth, light time). Prints its tables.
#include <erfa.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/mpc_query.h"
#include "classic/orbit/equinox.h"
#include "classic/orbit/near_parabolic.h"
#include "classic/orbit/orbit_solver.h"
#include "classic/orbit/orientation.h"
#include "classic/place/geocentric_place.h"
#include "classic/position/prepared_orbit.h"
#include "classic/position/record_elements.h"
#include "classic/sun/sun_vector.h"
#include "core/facilities.h"
#include "precise/astrometric.h"
#include "table/ephemeris.h"
#include "tests/dialogue.h"
#include "tests/orbit_fields.h"
#include "tests/reference/sky_reference.h"
#include "tests/reference/two_body.h"

namespace cometpos {
namespace {

constexpr double kArcmin = M_PI / (180.0 * 60.0);
constexpr double kArcsec = kArcmin / 60.0;

// A calendar date as typed (floats) and its Julian date in double.
struct TypedDate {
  float year, month, day;
  double jd;
};

TypedDate typedDate(int year, int month, float day) {
  double d0, d1;
  eraCal2jd(year, month, static_cast<int>(std::floor(day)), &d0, &d1);
  return {static_cast<float>(year), static_cast<float>(month), day,
          d0 + d1 + (static_cast<double>(day) - std::floor(static_cast<double>(day)))};
}

TypedDate typedDateNear(double jd) {
  int y, m, d;
  double f;
  eraJd2cal(jd, 0.0, &y, &m, &d, &f);
  return typedDate(y, m, static_cast<float>(d + f));
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

// Any error of the Earth's place becomes an angle that grows as the comet
// comes near: closer than this the largest angle is not bounded; the error
// across the line of sight (transverse) is, for every date.
constexpr double kCloseApproach = 0.5;  // AU

struct ClassFigures {
  std::vector<double> separation;  // arc-minutes, against the light-time place
  std::vector<double> geometric;   // arc-minutes, against the geometric place
  std::vector<double> distant;     // arc-minutes, light-time place, comets beyond kCloseApproach
  double transverse = 0;           // largest geometric angle times distance from the Earth, AU
  double earthDistance = 0;        // largest |difference|, AU
  double sunDistance = 0;          // largest relative difference
  int none = 0;                    // dates with no position
  // Arc-seconds: the double-precision engine of tables (from the same
  // elements in double, J2000.0 ones only) against the light-time place.
  std::vector<double> precise;
};

struct Orbit {
  CometElements program;
  reference::Elements exact;
  bool equinox2000 = false;  // the program turns the angles from J2000.0 first
  bool hyperbolic = false;   // and solves hyperbolas far from perihelion
};

Orbit makeOrbit(float q, float e, float w, float node, float incl, const TypedDate& perihelion,
                bool equinox2000 = false) {
  Orbit o;
  o.program.perihelionDate = toJulianDate(perihelion.year, perihelion.month, perihelion.day);
  o.program.perihelionDistance = q;
  o.program.eccentricity = e;
  o.program.argOfPerihelion = w;
  o.program.ascendingNode = node;
  o.program.inclination = incl;
  o.exact = {q, e, w, node, incl, perihelion.jd, equinox2000};
  o.equinox2000 = equinox2000;
  o.hyperbolic = equinox2000;
  return o;
}

void measure(const Orbit& orbit, const TypedDate& date, ClassFigures& figures) {
  CometElements elements = orbit.program;
  elements.equinox = orbit.equinox2000 ? Equinox::J2000 : Equinox::B1950;
  const ClassicOrbit prepared = prepareClassicOrbit(elements, orbit.hyperbolic ? HyperbolaPolicy::Solve
                                                                   : HyperbolaPolicy::OutOfRange);
  const auto g = geometryAt(prepared, toJulianDate(date.year, date.month, date.day));
  const std::optional<SkyPosition> p = g ? std::optional<SkyPosition>(g->place) : std::nullopt;
  if (!p) {
    ++figures.none;
    return;
  }
  const double ra = static_cast<double>(p->rightAscension) * M_PI / 12.0;
  const double dec = static_cast<double>(p->declination) * M_PI / 180.0;
  const reference::SkyPlace seen = reference::astrometricPlace(orbit.exact, date.jd, true);
  const reference::SkyPlace there = reference::astrometricPlace(orbit.exact, date.jd, false);
  if (orbit.equinox2000) {
    const TwoPartJd perihelion{orbit.exact.perihelionJd, 0.0}, tt{date.jd, 0.0};
    const precise::PreparedOrbit doubleOrbit = precise::prepareOrbit(
        {perihelion, orbit.exact.q, orbit.exact.e, orbit.exact.argOfPerihelion, orbit.exact.ascendingNode,
         orbit.exact.inclination});
    const auto place = precise::astrometricPlace(doubleOrbit, tt, precise::geocentricObserver(precise::earthAt(tt)));
    ASSERT_TRUE(place);
    figures.precise.push_back(eraSeps(place->raRad, place->decRad, seen.rightAscension, seen.declination) /
                              kArcmin * 60.0);
  }
  figures.separation.push_back(eraSeps(ra, dec, seen.rightAscension, seen.declination) / kArcmin);
  figures.geometric.push_back(eraSeps(ra, dec, there.rightAscension, there.declination) / kArcmin);
  if (there.earthDistance >= kCloseApproach) figures.distant.push_back(figures.separation.back());
  figures.transverse =
      std::max(figures.transverse, figures.geometric.back() * kArcmin * there.earthDistance);
  figures.earthDistance = std::max(
      figures.earthDistance, std::fabs(static_cast<double>(p->earthDistance) - there.earthDistance));
  figures.sunDistance =
      std::max(figures.sunDistance,
               std::fabs(static_cast<double>(p->sunDistance) / there.sunDistance - 1.0));
}

// An orbit of the given q and e with its orientation spread over the sphere
// and its perihelion in the years given, drawn from `uniform`.
template <typename Uniform>
Orbit randomOrbit(Uniform& uniform, float q, float e, int firstYear, int lastYear, bool equinox2000) {
  const float w = static_cast<float>(uniform(0, 360));
  const float node = static_cast<float>(uniform(0, 360));
  const float incl = static_cast<float>(std::acos(uniform(-1, 1)) * 180.0 / M_PI);
  const int year = static_cast<int>(uniform(firstYear, lastYear + 1));
  const int month = 1 + static_cast<int>(uniform(0, 12));  // one draw a statement:
  const float day = static_cast<float>(uniform(1, 28.99));  // the same grid on every compiler
  return makeOrbit(q, e, w, node, incl, typedDate(year, month, day), equinox2000);
}

// The bounds every class of the grid meets from 1900 to 2100.
void expectWithinTheBounds(const ClassFigures& c) {
  EXPECT_LE(percentile(c.separation, 0.5), 0.5);
  EXPECT_LE(percentile(c.separation, 0.95), 1.2);
  EXPECT_LE(percentile(c.distant, 1.0), 4.0);
  EXPECT_LE(c.transverse, 5e-4);
  EXPECT_LE(c.earthDistance, 5e-4);
  EXPECT_LE(c.sunDistance, 1e-5);
  if (!c.precise.empty()) {
    EXPECT_LT(percentile(c.precise, 1.0), 0.1);  // arc-seconds
  }
}

// The grid of orbit classes: every e and q, angles spread over the sphere
// with a fixed seed, dates up to 300 days either side of perihelion.
// With equinox2000 the angles are of J2000.0 (the reference takes them as
// they are, the program turns them) and hyperbolas are solved at every date.
std::map<std::string, ClassFigures> measureGrid(int firstYear, int lastYear, unsigned seed,
                                                bool equinox2000 = false) {
  std::mt19937 random(seed);
  const auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(random);
  };
  std::map<std::string, ClassFigures> classes;
  const float eccentricities[] = {0.0f, 0.3f, 0.7f, 0.9f, 0.95f, 0.97f, 0.99f, 1.0f, 1.02f, 1.2f};
  for (float e : eccentricities) {
    char name[32];
    std::snprintf(name, sizeof name, "e = %g", static_cast<double>(e));
    ClassFigures& figures = classes[name];
    for (float q : {0.3f, 1.0f, 2.5f}) {
      for (int n = 0; n < 24; ++n) {
        const Orbit orbit = randomOrbit(uniform, q, e, firstYear, lastYear, equinox2000);
        for (int k = 0; k < 8; ++k) {
          measure(orbit, typedDateNear(orbit.exact.perihelionJd + uniform(-300, 300)), figures);
        }
      }
    }
  }
  // The retrograde orbit of 1986, every ten days through its apparition.
  if (firstYear <= 1986 && 1986 <= lastYear) {
    const Orbit halley = equinox2000
                             ? makeOrbit(0.587104f, 0.967277f, 111.3325f, 58.4201f, 162.2627f,
                                         typedDate(1986, 2, 9.459f), true)
                             : makeOrbit(0.587104f, 0.967277f, 111.8466f, 58.144f, 162.2421f,
                                         typedDate(1986, 2, 9.459f));
    for (int day = -300; day <= 300; day += 10) {
      measure(halley, typedDateNear(halley.exact.perihelionJd + day),
              classes["1986 retrograde"]);
    }
  }
  return classes;
}

ClassFigures overall(const std::map<std::string, ClassFigures>& classes) {
  ClassFigures all;
  for (const auto& [name, c] : classes) {
    all.separation.insert(all.separation.end(), c.separation.begin(), c.separation.end());
    all.geometric.insert(all.geometric.end(), c.geometric.begin(), c.geometric.end());
    all.distant.insert(all.distant.end(), c.distant.begin(), c.distant.end());
    all.precise.insert(all.precise.end(), c.precise.begin(), c.precise.end());
    all.transverse = std::max(all.transverse, c.transverse);
    all.earthDistance = std::max(all.earthDistance, c.earthDistance);
    all.sunDistance = std::max(all.sunDistance, c.sunDistance);
    all.none += c.none;
  }
  return all;
}

void printTable(const char* title, const std::map<std::string, ClassFigures>& classes) {
  std::printf("\n%s: angle between program and reference, arc-minutes\n", title);
  std::printf("(max>0.5: dates with the comet beyond 0.5 AU; geometric: median against the\n"
              " place without light time; transverse: largest geometric angle times the distance\n"
              " from the Earth, AU)\n");
  std::printf("%-16s %6s %5s %7s %7s %8s %8s %10s %9s %11s %9s\n", "class", "count", "none",
              "median", "95th", "maximum", "max>0.5", "transverse", "geometric", "|dEarth|AU",
              "dSun/Sun");
  const auto row = [](const std::string& name, const ClassFigures& c) {
    std::printf("%-16s %6zu %5d %7.3f %7.3f %8.3f %8.3f %10.2e %9.3f %11.2e %9.2e\n",
                name.c_str(), c.separation.size(), c.none, percentile(c.separation, 0.5),
                percentile(c.separation, 0.95), percentile(c.separation, 1.0),
                percentile(c.distant, 1.0), c.transverse, percentile(c.geometric, 0.5),
                c.earthDistance, c.sunDistance);
  };
  for (const auto& [name, c] : classes) row(name, c);
  row("all", overall(classes));
  if (!overall(classes).precise.empty()) {
    std::printf("the tables' precise engine against the same reference, arc-seconds:\n");
    std::printf("%-16s %10s %10s %10s\n", "class", "median", "95th", "maximum");
    const auto precise = [](const std::string& name, const ClassFigures& c) {
      std::printf("%-16s %10.2e %10.2e %10.2e\n", name.c_str(), percentile(c.precise, 0.5),
                  percentile(c.precise, 0.95), percentile(c.precise, 1.0));
    };
    for (const auto& [name, c] : classes) precise(name, c);
    precise("all", overall(classes));
  }
  std::fflush(stdout);
}

TEST(Accuracy, SkyPositions1900To2100) {
  const auto classes = measureGrid(1900, 2100, 1986);
  printTable("Years 1900-2100", classes);
  for (const auto& [name, c] : classes) {
    SCOPED_TRACE(name);
    EXPECT_GT(c.separation.size(), c.separation.size() / 2 + static_cast<std::size_t>(c.none) / 2);
    expectWithinTheBounds(c);
  }
}

TEST(Accuracy, SkyPositionsFarFromTheEpoch) {
  for (const auto& [first, last] : {std::pair{1000, 1500}, std::pair{2500, 3000}}) {
    const auto classes = measureGrid(first, last, static_cast<unsigned>(first));
    const std::string title = "Years " + std::to_string(first) + "-" + std::to_string(last);
    printTable(title.c_str(), classes);
    const ClassFigures all = overall(classes);
    EXPECT_LE(percentile(all.separation, 0.5), 2.0) << title;
    EXPECT_LE(percentile(all.distant, 1.0), 20.0) << title;
    EXPECT_LE(all.transverse, 3e-3) << title;
  }
}

// The constant rotation of the angles from the ecliptic of J2000.0 to that
// of 1950.0, derived again from ERFA: the obliquity 84381.448" of J2000.0,
// eraPmat76 at B1950.0, and the program's obliquity 23.4457889 degrees.
TEST(Equinox, ConstantMatrixIsErfasProduct) {
  double toEquator[3][3], precession[3][3], toEcliptic[3][3], partial[3][3], m[3][3];
  eraIr(toEquator);
  eraRx(-eraObl80(2451545.0, 0.0), toEquator);
  eraPmat76(2400000.5, 2433282.42345905 - 2400000.5, precession);
  eraIr(toEcliptic);
  eraRx(23.4457889 * M_PI / 180.0, toEcliptic);
  eraRxr(precession, toEquator, partial);
  eraRxr(toEcliptic, partial, m);
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) {
      EXPECT_NEAR(kEclipticJ2000ToEcliptic1950[i][j], m[i][j], 1e-16) << i << j;
    }
  }
}

// The orbit placed by turned angles against the orbit of the J2000.0 angles
// turned as vectors by ERFA, in the mean equator of B1950.0 where the program
// works: P and Q from the program's float orientation. Includes i near 0 and
// 180 degrees and i = 0, where the node is undefined and any node with the
// same longitude of perihelion must give the same orbit.
TEST(Equinox, TurnedElementsPlaceTheOrbitRight) {
  struct Case {
    float w, node, incl;
  };
  const Case cases[] = {{130.6448f, 283.3593f, 88.9908f}, {198.9883f, 255.8559f, 74.1918f},
                        {111.8466f, 58.144f, 162.2421f},  {0.0f, 0.0f, 0.0f},
                        {40.0f, 123.0f, 0.0f},           {163.0f, 0.0f, 0.0f},
                        {12.5f, 300.0f, 0.001f},          {350.0f, 10.0f, 179.999f},
                        {90.0f, 45.0f, 180.0f},           {270.0f, 359.99f, 90.0f}};
  double precession[3][3];
  eraPmat76(2400000.5, 2433282.42345905 - 2400000.5, precession);
  const double obliquity = eraObl80(2451545.0, 0.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << " " << c.node << " " << c.incl);
    CometElements j2000;
    j2000.argOfPerihelion = c.w;
    j2000.ascendingNode = c.node;
    j2000.inclination = c.incl;
    const CometElements turned = toEquinox1950(j2000);
    EXPECT_GE(turned.inclination, 0.0f);
    EXPECT_LE(turned.inclination, 180.0f);
    for (float angle : {turned.argOfPerihelion, turned.ascendingNode}) {
      EXPECT_GE(angle, 0.0f);
      EXPECT_LT(angle, 360.0f);
    }
    float epsilon = 0;
    const OrientationVectors program = orientationVectors(turned, epsilon);

    const double w = c.w * M_PI / 180, n = c.node * M_PI / 180, i = c.incl * M_PI / 180;
    const double eclipticP[3] = {std::cos(w) * std::cos(n) - std::sin(w) * std::sin(n) * std::cos(i),
                                 std::cos(w) * std::sin(n) + std::sin(w) * std::cos(n) * std::cos(i),
                                 std::sin(w) * std::sin(i)};
    const double eclipticQ[3] = {-std::sin(w) * std::cos(n) - std::cos(w) * std::sin(n) * std::cos(i),
                                 -std::sin(w) * std::sin(n) + std::cos(w) * std::cos(n) * std::cos(i),
                                 std::cos(w) * std::sin(i)};
    for (const auto& [ecliptic, got] : {std::pair{eclipticP, program.P}, std::pair{eclipticQ, program.Q}}) {
      double equator[3] = {ecliptic[0], ecliptic[1], ecliptic[2]}, b1950[3];
      double toEquator[3][3];
      eraIr(toEquator);
      eraRx(-obliquity, toEquator);
      eraRxp(toEquator, equator, equator);
      eraRxp(precession, equator, b1950);
      double mine[3] = {got.x, got.y, got.z};
      EXPECT_LE(eraSepp(mine, b1950) / kArcsec, 0.5);
    }
  }
}

// Elements of J2000.0, as published today: the program turns them to 1950.0,
// the reference takes them directly; hyperbolas are solved at every date.
// The same bounds as for elements of 1950.0, and a row of hyperbolas from one
// to ten years from perihelion.
TEST(Accuracy, SkyPositionsOfJ2000Elements) {
  auto classes = measureGrid(1900, 2100, 2000, true);
  std::mt19937 random(2001);
  const auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(random);
  };
  ClassFigures& far = classes["hyperbolic, far"];
  for (float e : {1.05f, 1.5f, 3.0f, 8.0f}) {
    for (float q : {0.3f, 1.0f, 2.5f}) {
      for (int n = 0; n < 12; ++n) {
        const Orbit orbit = randomOrbit(uniform, q, e, 1900, 2100, true);
        for (int k = 0; k < 8; ++k) {
          const double days = uniform(365, 3650);
          const double side = uniform(0, 1) < 0.5 ? -1.0 : 1.0;
          measure(orbit, typedDateNear(orbit.exact.perihelionJd + side * days), far);
        }
      }
    }
  }
  printTable("Elements of J2000.0, years 1900-2100, hyperbolas at every date", classes);
  for (const auto& [name, c] : classes) {
    SCOPED_TRACE(name);
    EXPECT_EQ(c.none, 0);
    expectWithinTheBounds(c);
  }
}

// The interstellar objects through the months they were observed, from the
// sample element file, as --comet takes them.
TEST(Accuracy, InterstellarObjectsThroughTheirApparitions) {
  const std::string file = testing::readFile(COMETPOS_TEST_DATA "/CometEls_sample.txt");
  struct Apparition {
    const char* name;
    TypedDate first, last;
  };
  const Apparition apparitions[] = {{"1I", typedDate(2017, 10, 19), typedDate(2018, 1, 2)},
                                    {"2I", typedDate(2019, 8, 30), typedDate(2020, 12, 31)}};
  std::map<std::string, ClassFigures> classes;
  for (const Apparition& a : apparitions) {
    const MpcSearch found = findMpcComet(file, a.name);
    ASSERT_EQ(found.result, MpcSearch::Result::Found) << a.name;
    const CometElements c = classicElements(found.comet);
    const CalendarDate date = classicPerihelionDate(found.comet);
    const TypedDate perihelion = typedDate(static_cast<int>(date.year), static_cast<int>(date.month), date.day);
    const Orbit orbit = makeOrbit(c.perihelionDistance, c.eccentricity, c.argOfPerihelion, c.ascendingNode,
                                  c.inclination, perihelion, true);
    for (double jd = a.first.jd; jd <= a.last.jd; jd += 5) {
      measure(orbit, typedDateNear(jd), classes[found.comet.name]);
    }
  }
  printTable("Interstellar objects through their apparitions", classes);
  for (const auto& [name, c] : classes) {
    SCOPED_TRACE(name);
    EXPECT_EQ(c.none, 0);
    EXPECT_LE(percentile(c.separation, 0.5), 0.5);
    EXPECT_LE(percentile(c.separation, 0.95), 1.2);
    EXPECT_LE(c.transverse, 5e-4);
    EXPECT_LT(percentile(c.precise, 1.0), 0.1);  // arc-seconds
  }
}

// The table's elongation and magnitude against the reference in double: a
// comet opposite the Sun, one beyond it near conjunction, and 12P without its
// magnitudes (no m1), each for ten days about 2024 March 20.
TEST(Accuracy, ElongationAndMagnitudeAgainstTheReference) {
  CometRecord opposite;
  // q 2 AU, e 0, omega 180 degrees: heliocentric longitude 180, the Earth's that day.
  opposite.orbit = testing::orbitFields(2024, 3, 20, 2, 0, 180, 0, 0);
  opposite.absoluteMagnitude = 8.0f;
  opposite.slope = 4.0f;
  opposite.name = "opposite";
  CometRecord conjunction = opposite;
  conjunction.orbit.argOfPerihelion = "0";  // beyond the Sun
  conjunction.orbit.inclination = "2";
  conjunction.name = "conjunction";
  CometRecord plain = findMpcComet(testing::readFile(COMETPOS_TEST_DATA "/CometEls_sample.txt"), "12P").comet;
  plain.absoluteMagnitude.reset();
  plain.slope.reset();
  struct Case {
    const CometRecord& comet;
    double lowest, highest;  // where its elongation lies, degrees
  };
  for (const Case& c : {Case{opposite, 165, 180}, Case{conjunction, 0, 10}, Case{plain, 20, 40}}) {
    SCOPED_TRACE(c.comet.name);
    Channel out;
    ASSERT_TRUE(writeEphemeris(out, c.comet, "test", {TableDays(8845.0), TableDays(8855.0), 1.0},
                               tableSettings(true, TableEngine::Classic)));  // 2024-03-20..30
    std::istringstream records(out.pending);
    std::string record;
    std::getline(records, record);
    int rows = 0;
    while (std::getline(records, record)) {
      double jd, ra, dec, delta, r, elong, m1 = NAN;
      const int fields = std::sscanf(record.c_str(), "%*16c,%lf,%lf,%lf,%lf,%lf,%lf,%lf", &jd, &ra,
                                     &dec, &delta, &r, &elong, &m1);
      ASSERT_EQ(fields, c.comet.absoluteMagnitude ? 7 : 6) << record;
      if (!c.comet.absoluteMagnitude) {
        EXPECT_EQ(record.substr(record.rfind(',') - 1, 2), ",,");  // no m1, before the constellation
      }
      const CometElements el = classicElements(c.comet);
      const CalendarDate date = classicPerihelionDate(c.comet);
      const reference::Elements exact{el.perihelionDistance, el.eccentricity, el.argOfPerihelion, el.ascendingNode,
                                      el.inclination,
                                      typedDate(static_cast<int>(date.year), static_cast<int>(date.month),
                                                date.day).jd,
                                      true};
      double pvh[2][3], pvb[2][3], comet[3], geo[3], sun[3];
      eraEpv00(jd, 0.0, pvh, pvb);
      reference::cometHeliocentric(exact, jd, comet);
      eraPmp(comet, pvh[0], geo);
      eraSxp(-1.0, pvh[0], sun);
      const double expected = eraSepp(geo, sun) * 180 / M_PI;
      EXPECT_NEAR(elong, expected, 0.02) << record;
      EXPECT_GE(elong, c.lowest);
      EXPECT_LE(elong, c.highest);
      if (c.comet.absoluteMagnitude) {
        const double magnitude = *c.comet.absoluteMagnitude + 5 * std::log10(eraPm(geo)) +
                                 2.5 * *c.comet.slope * std::log10(eraPm(comet));
        EXPECT_NEAR(m1, magnitude, 0.006) << record;
      }
      ++rows;
    }
    EXPECT_EQ(rows, 11);
  }
}

// The least-squares coefficients from the normal equations (n x n, row by
// row, and the right-hand side), by Gaussian elimination with partial pivoting.
std::vector<double> solveNormalEquations(std::vector<double> normal, std::vector<double> rhs) {
  const std::size_t n = rhs.size();
  const auto at = [&](std::size_t i, std::size_t j) -> double& { return normal[i * n + j]; };
  for (std::size_t col = 0; col < n; ++col) {
    std::size_t pivot = col;
    for (std::size_t r = col + 1; r < n; ++r) {
      if (std::fabs(at(r, col)) > std::fabs(at(pivot, col))) pivot = r;
    }
    for (std::size_t j = 0; j < n; ++j) std::swap(at(col, j), at(pivot, j));
    std::swap(rhs[col], rhs[pivot]);
    for (std::size_t r = col + 1; r < n; ++r) {
      const double factor = at(r, col) / at(col, col);
      for (std::size_t j = col; j < n; ++j) at(r, j) -= factor * at(col, j);
      rhs[r] -= factor * rhs[col];
    }
  }
  std::vector<double> fit(n);
  for (std::size_t i = n; i-- > 0;) {
    double sum = rhs[i];
    for (std::size_t j = i + 1; j < n; ++j) sum -= at(i, j) * fit[j];
    fit[i] = sum / at(i, i);
  }
  return fit;
}

// The Sun's geocentric vector of eraEpv00 in the frame of the series (mean
// equator and equinox of B1950.0), AU.
void referenceSun1950(double jd, double sun1950[3]) {
  double toJ2000[3][3], toB1950[3][3], pvh[2][3], pvb[2][3], sun[3];
  reference::precessionB1950ToJ2000(toJ2000);
  eraTr(toJ2000, toB1950);
  eraEpv00(jd, 0.0, pvh, pvb);
  eraSxp(-1.0, pvh[0], sun);
  eraRxp(toB1950, sun, sun1950);
}

// The program's Sun for a Julian date: its arguments and its vector.
SunArguments programSunArguments(double jd) {
  return sunArguments({static_cast<float>(std::floor(jd)), static_cast<float>(jd - std::floor(jd))});
}

// Least-squares fit of one coordinate of the difference between the Sun's
// series and eraEpv00 (AU, frame of 1950.0), sampled every 3.17 days from 1900
// to 2100, by the functions that basis(arguments, values) writes for a date.
template <typename Basis>
std::vector<double> fitSunDifference(std::size_t coordinate, std::size_t count, Basis basis) {
  std::vector<double> normal(count * count, 0.0), rhs(count, 0.0), f(count);
  for (double jd = 2415020.5; jd < 2488070.5; jd += 3.17) {
    double sun1950[3];
    referenceSun1950(jd, sun1950);
    const SunArguments a = programSunArguments(jd);
    const Vector3 v = sunVector(a);
    const double got[3] = {v.x, v.y, v.z};
    const double residual = got[coordinate] - sun1950[coordinate];
    basis(a, f);
    for (std::size_t i = 0; i < count; ++i) {
      rhs[i] += f[i] * residual;
      for (std::size_t j = 0; j < count; ++j) normal[i * count + j] += f[i] * f[j];
    }
  }
  return solveNormalEquations(normal, rhs);
}

// The Sun's series against the Earth of eraEpv00, turned to the equator and
// equinox of B1950.0: every ten days from 1900 to 2100.
TEST(Accuracy, SunAgainstEpv00) {
  double worst = 0;
  for (double jd = 2415020.5; jd < 2488070.5; jd += 10.25) {
    double sun1950[3];
    referenceSun1950(jd, sun1950);
    const Vector3 v = sunVector(programSunArguments(jd));
    double d[3] = {v.x - sun1950[0], v.y - sun1950[1], v.z - sun1950[2]};
    worst = std::max(worst, eraPm(d));
  }
  std::printf("Sun series against eraEpv00, 1900-2100: largest difference %.2e AU\n", worst);
  EXPECT_LE(worst, 5e-4);
}

// Each term of the Sun's series against eraEpv00, 1900-2100: the difference
// between the series and the reference is fitted by least squares with the
// series' own terms. A term with a flipped sign leaves twice its coefficient
// in the difference, less what the series already misses of it; a sound
// series leaves at most about one coefficient (the lunar terms, where the
// series and the geocentric reference differ by about their own size).
// Judged are the terms whose arguments move against the Sun's longitude within
// two centuries; the others (2Ms - Ls, Ms - Ls, 4Ms - 8Mm + 3Mj +- Ls) look
// like annual or constant terms over that span and cannot be told apart from
// the principal terms and the series' slowly growing error; the next test
// judges them together. (A flipped Lm - 2Ls term is judged but not caught:
// the reference has no such term, so either sign misses it equally; the
// exact tests catch it.)
TEST(Accuracy, SunSeriesTermByTerm) {
  struct Term {
    int ms, ls, lm, mv, mm, mj;  // the argument as a combination of the mean angles
    bool sine, timesT, judged;
    double coefficient;
  };
  const Term x[] = {{2, -1, 0, 0, 0, -2, false, false, true, 0.000011},
                    {2, 1, 0, -2, 0, 0, false, false, true, 0.000011},
                    {1, 1, 0, -1, 0, 0, false, false, true, 0.000012},
                    {4, -1, 0, 0, -8, 3, false, false, false, 0.000012},
                    {4, 1, 0, 0, -8, 3, false, false, false, 0.000012},
                    {0, -2, 1, 0, 0, 0, false, false, true, 0.000014},
                    {0, 0, 1, 0, 0, 0, false, false, true, 0.000017},
                    {2, 1, 0, -2, 0, 0, true, false, true, 0.000018},
                    {1, 1, 0, 0, 0, 0, false, true, true, 0.000021},
                    {1, -1, 0, 0, 0, -1, true, false, true, 0.000026},
                    {2, -1, 0, 0, 0, 0, false, false, false, 0.000035},
                    {1, -1, 0, 0, 0, 0, false, true, false, 0.000063},
                    {2, 1, 0, 0, 0, 0, false, false, true, 0.000105},
                    {1, 1, 0, 0, 0, 0, false, false, true, 0.008374},
                    {1, -1, 0, 0, 0, 0, false, false, false, 0.025127},
                    {0, 1, 0, 0, 0, 0, false, false, true, 0.99986}};
  const Term y[] = {{2, 1, 0, -2, 0, 0, true, false, true, 0.00001},
                    {2, -1, 0, 0, 0, -2, true, false, true, 0.00001},
                    {1, 1, 0, -1, 0, 0, true, false, true, 0.000011},
                    {4, -1, 0, 0, -8, 3, true, false, false, 0.000011},
                    {4, 1, 0, 0, -8, 3, true, false, false, 0.000011},
                    {0, -2, 1, 0, 0, 0, true, false, true, 0.000013},
                    {0, 0, 1, 0, 0, 0, true, false, true, 0.000016},
                    {2, 1, 0, -2, 0, 0, false, false, true, 0.000017},
                    {1, 1, 0, 0, 0, 0, true, true, true, 0.000019},
                    {1, -1, 0, 0, 0, -1, false, false, true, 0.000024},
                    {2, -1, 0, 0, 0, 0, true, false, false, 0.000032},
                    {1, -1, 0, 0, 0, 0, true, true, false, 0.000057},
                    {2, 1, 0, 0, 0, 0, true, false, true, 0.000097},
                    {1, 1, 0, 0, 0, 0, true, false, true, 0.007683},
                    {1, -1, 0, 0, 0, 0, true, false, false, 0.023053},
                    {0, 1, 0, 0, 0, 0, true, false, true, 0.917308}};
  const Term z[] = {{1, -1, 0, 0, 0, -1, false, false, true, 0.00001},
                    {2, -1, 0, 0, 0, 0, true, false, false, 0.000014},
                    {1, -1, 0, 0, 0, 0, true, true, false, 0.000025},
                    {2, 1, 0, 0, 0, 0, true, false, true, 0.000042},
                    {1, 1, 0, 0, 0, 0, true, false, true, 0.003332},
                    {1, -1, 0, 0, 0, 0, true, false, false, 0.009998},
                    {0, 1, 0, 0, 0, 0, true, false, true, 0.397825}};
  struct Coordinate {
    const char* name;
    const Term* terms;
    std::size_t count;
  };
  const Coordinate coordinates[] = {{"x", x, std::size(x)}, {"y", y, std::size(y)}, {"z", z, std::size(z)}};

  for (std::size_t c = 0; c < 3; ++c) {
    const Coordinate& coordinate = coordinates[c];
    const std::size_t n = coordinate.count;
    const std::vector<double> fit = fitSunDifference(c, n, [&](const SunArguments& a, std::vector<double>& f) {
      for (std::size_t k = 0; k < n; ++k) {
        const Term& t = coordinate.terms[k];
        const double theta = t.ms * static_cast<double>(a.sunMeanAnomaly) +
                             t.ls * static_cast<double>(a.sunMeanLongitude) +
                             t.lm * static_cast<double>(a.moonMeanLongitude) +
                             t.mv * static_cast<double>(a.venusMeanAnomaly) +
                             t.mm * static_cast<double>(a.marsMeanAnomaly) +
                             t.mj * static_cast<double>(a.jupiterMeanAnomaly);
        f[k] = (t.sine ? std::sin(theta) : std::cos(theta)) *
               (t.timesT ? static_cast<double>(a.centuries) : 1.0);
      }
    });
    double worst = 0;
    for (std::size_t k = 0; k < n; ++k) {
      if (!coordinate.terms[k].judged) continue;
      const double share = std::fabs(fit[k]) / coordinate.terms[k].coefficient;
      worst = std::max(worst, share);
      EXPECT_LE(share, 1.5) << coordinate.name << " term " << k + 1 << ": residual coefficient "
                            << fit[k];
    }
    std::printf("Sun series %s: largest residual of a judged term %.0f%% of its coefficient\n",
                coordinate.name, 100 * worst);
  }
}

// What the term-by-term fit cannot judge: terms whose arguments (2Ms - Ls,
// 4Ms - 8Mm + 3Mj +- Ls, Ms - Ls) move with the Sun's longitude or hardly at
// all over 1900-2100. Fitted with annual terms (cos Ls, sin Ls) and constant
// terms whose size may change as 1, tau, tau^2 (tau centuries from 1950.0),
// the series leaves at 1950.0 an annual term and an offset of about 1e-5 AU
// at most, and no change of the offset with time beyond that; a flipped sign
// of any of those terms leaves twice its coefficient there.
TEST(Accuracy, SunSeriesSlowTerms) {
  constexpr std::size_t kCount = 9;  // annual x (1, tau, tau^2), sine too, offset x (1, tau, tau^2)
  for (std::size_t c = 0; c < 3; ++c) {
    const std::vector<double> fit = fitSunDifference(c, kCount, [](const SunArguments& a, std::vector<double>& f) {
      const double tau = static_cast<double>(a.centuries) - 0.5;
      const double ls = static_cast<double>(a.sunMeanLongitude);
      const double powers[3] = {1.0, tau, tau * tau};
      for (std::size_t k = 0; k < 3; ++k) {
        f[k] = powers[k] * std::cos(ls);
        f[3 + k] = powers[k] * std::sin(ls);
        f[6 + k] = powers[k];
      }
    });
    const double annual = std::hypot(fit[0], fit[3]);
    std::printf("Sun series %c at 1950.0: annual residual %.1e AU, offset %.1e AU, its drift %.1e AU"
                " a century\n", "xyz"[c], annual, fit[6], fit[7]);
    EXPECT_LE(annual, 1.5e-5) << "xyz"[c];
    EXPECT_LE(std::fabs(fit[6]), 1e-5) << "xyz"[c];
    EXPECT_LE(std::fabs(fit[7]), 1e-5) << "xyz"[c];
  }
}

// The fixed rotation against the IAU 1976 precession matrix B1950.0 -> J2000.0.
TEST(Accuracy, FixedRotationAgainstIau1976) {
  double m[3][3];
  reference::precessionB1950ToJ2000(m);
  std::mt19937 random(7);
  std::normal_distribution<double> normal;
  double worst = 0;
  for (int n = 0; n < 2000; ++n) {
    double raw[3] = {normal(random), normal(random), normal(random)}, modulus, p[3];
    eraPn(raw, &modulus, p);  // a random unit vector
    const Vector3 turned = rotateToFrame2000(
        {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
    double exact[3];
    eraRxp(m, p, exact);
    double got[3] = {turned.x, turned.y, turned.z};
    worst = std::max(worst, eraSepp(got, exact));
  }
  std::printf("Fixed rotation against IAU 1976: largest angle %.4f arc-seconds\n", worst / kArcsec);
  EXPECT_LE(worst / kArcsec, 0.05);
}

// The orbit solver against the reference solver with the program's own k.
// Before perihelion the elliptic method reduces the mean anomaly through
// (pi*2) + M and folds it back with (pi*2) - M: each rounds to the 4.8e-7 rad
// spacing of floats near 2 pi, and near perihelion of a very eccentric
// ellipse the error grows by 1/(1 - e cos E) in E and by the anomaly factor
// c. That is the single-precision method itself, so dates before perihelion
// have their own, looser bounds.
TEST(Accuracy, OrbitSolverAgainstReference) {
  const NearParabolicTables tables = loadNearParabolicTables();
  double anomaly[2] = {0, 0}, radius[2] = {0, 0};  // [after, before] perihelion
  for (float e : {0.0f, 0.3f, 0.7f, 0.9f, 0.95f, 0.97f, 0.99f, 1.0f, 1.02f, 1.2f}) {
    for (float q : {0.3f, 1.0f, 2.5f}) {
      for (float t = -300.0f; t <= 300.0f; t += 7.25f) {
        const auto point = solveOrbit(e, q, t, tables);
        if (!point) continue;
        const reference::PlaneState exact =
            reference::twoBody(e, q, t, static_cast<double>(kGauss));
        const int side = t < 0.0f ? 1 : 0;
        anomaly[side] = std::max(
            anomaly[side],
            std::fabs(std::remainder(static_cast<double>(point->trueAnomaly) - exact.trueAnomaly,
                                     2 * M_PI)));
        radius[side] =
            std::max(radius[side], std::fabs(static_cast<double>(point->radius) / exact.radius - 1));
      }
    }
  }
  std::printf("Orbit solver after perihelion: largest anomaly error %.3f arc-seconds, radius %.2e\n"
              "Orbit solver before perihelion: largest anomaly error %.3f arc-seconds, radius %.2e\n",
              anomaly[0] / kArcsec, radius[0], anomaly[1] / kArcsec, radius[1]);
  EXPECT_LE(anomaly[0] / kArcsec, 1.0);
  EXPECT_LE(radius[0], 1e-6);
  EXPECT_LE(anomaly[1] / kArcsec, 2.5);
  EXPECT_LE(radius[1], 5e-6);
}

}  // namespace
}  // namespace cometpos
