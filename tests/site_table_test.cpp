// Tables seen from a site against a reference built here: the topocentric
// place of place_reference.h seen from the site of eraGd2gc turned to the
// GCRS by eraC2t06a, and the observed place of that reference direction
// from ERFA's eraAtco13 (no refraction) with the table's refraction
// formula; sites from pole to pole on both sides of the date line, 1900 to
// 2100, a comet far off and one passing 0.01 AU from the Earth. ΔT is the
// program's (its own test measures it against the IERS values).
#include <gtest/gtest.h>

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "catalog/mpc_query.h"
#include "observer/refraction.h"
#include "precise/file_elements.h"
#include "table/ephemeris.h"
#include "tests/precise/place_reference.h"
#include "tests/observer/site_at.h"
#include "tests/orbit_fields.h"
#include "tests/test_files.h"
#include "timescale/delta_t.h"

namespace cometpos {
namespace {

using precise::test::LD;
using precise::test::Vec3L;

constexpr double kArcsec = ERFA_DAS2R;

using testing::siteAt;

// The UTC date and UT1 - UTC that eraAtco13 takes for an instant on TT and UT1.
void utcOf(const Instant& t, double& utc1, double& utc2, double& dut1) {
  utc1 = t.tt.jd1;
  utc2 = t.tt.jd2 - 32.184 / 86400.0;
  for (int i = 0; i < 3; ++i) {
    double tai1, tai2, tt1, tt2;
    eraUtctai(utc1, utc2, &tai1, &tai2);
    eraTaitt(tai1, tai2, &tt1, &tt2);
    utc2 += (t.tt.jd1 - tt1) + (t.tt.jd2 - tt2);
  }
  dut1 = ((t.ut1.jd1 - utc1) + (t.ut1.jd2 - utc2)) * 86400.0;
}

// The geometric altitude eraAtco13 gives a direction (ICRS, radians), and its azimuth.
void referenceObserved(const Site& site, const Instant& t, double ra, double dec, double& azimuth,
                       double& altitude) {
  double utc1, utc2, dut1, zenith, hob, dob, rob, eo;
  utcOf(t, utc1, utc2, dut1);
  eraAtco13(ra, dec, 0.0, 0.0, 0.0, 0.0, utc1, utc2, dut1, site.longitudeEastRad, site.latitudeRad, site.heightM,
            0.0, 0.0, 0.0, 10.0, 0.5, 0.55, &azimuth, &zenith, &hob, &dob, &rob, &eo);
  altitude = ERFA_DPI / 2.0 - zenith;
}

// The fields of the CSV's records after its header row.
std::vector<std::vector<std::string>> csvRecords(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::istringstream fieldsIn(line);
    std::string field;
    while (std::getline(fieldsIn, field, ',')) fields.push_back(field);
    if (!line.empty() && line.back() == ',') fields.emplace_back();
    records.push_back(fields);
  }
  return records;
}

struct Worst {
  double place = 0.0, observed = 0.0, sun = 0.0, delta = 0.0;
};

// Checks each row of the CSV table of the comet from the site against the reference.
void checkTable(const CometRecord& comet, const Site& site, const EphemerisRange& range, Worst& worst) {
  Channel out;
  TableSettings settings = tableSettings(true);
  settings.site = site;
  settings.motion.perturbed = false;  // the reference's two-body motion
  ASSERT_TRUE(writeEphemeris(out, comet, "CometEls.txt", range, settings));
  const std::vector<std::vector<std::string>> records = csvRecords(out.pending);
  ASSERT_EQ(static_cast<std::int64_t>(records.size()), ephemerisRows(range));
  const precise::EclipticJ2000Elements el = precise::preciseElements(comet);
  const precise::test::ReferenceElements elements{el.q, el.e, el.argPerihelionDeg, el.ascendingNodeDeg,
                                                  el.inclinationDeg};
  double itrs[3];
  eraGd2gc(ERFA_WGS84, site.longitudeEastRad, site.latitudeRad, site.heightM, itrs);
  for (std::size_t k = 0; k < records.size(); ++k) {
    const std::vector<std::string>& f = records[k];
    ASSERT_EQ(f.size(), 18u) << out.pending;
    const double ut = 2451544.5 + range.from.days + static_cast<double>(k) * range.step;
    const Instant t{TwoPartJd{ut, deltaTSeconds(ut) / 86400.0}, TwoPartJd{ut, 0.0}};
    SCOPED_TRACE(f[0]);
    double c2t[3][3], gcrsM[3];
    eraC2t06a(t.tt.jd1, t.tt.jd2, t.ut1.jd1, t.ut1.jd2, 0.0, 0.0, c2t);
    eraTrxp(c2t, itrs, gcrsM);
    const Vec3L siteAu{gcrsM[0] / ERFA_DAU, gcrsM[1] / ERFA_DAU, gcrsM[2] / ERFA_DAU};
    const precise::test::ReferencePlace ref = precise::test::referencePlace(elements, el.perihelionTt, t.tt, siteAu);
    double d[3] = {static_cast<double>(ref.d.x), static_cast<double>(ref.d.y), static_cast<double>(ref.d.z)};
    double ra, dec;
    eraC2s(d, &ra, &dec);
    const double placeError = eraSeps(std::atof(f[2].c_str()) * ERFA_DD2R, std::atof(f[3].c_str()) * ERFA_DD2R, ra, dec);
    EXPECT_LT(placeError, 0.1 * kArcsec);
    worst.place = std::max(worst.place, placeError);
    const double deltaError = std::fabs(std::atof(f[4].c_str()) - static_cast<double>(ref.delta));
    EXPECT_LT(deltaError, 1e-9);
    worst.delta = std::max(worst.delta, deltaError);

    double azimuth, altitude;
    referenceObserved(site, t, ra, dec, azimuth, altitude);
    altitude += refractionRad(altitude);
    const double observedError =
        eraSeps(std::atof(f[11].c_str()) * ERFA_DD2R, std::atof(f[10].c_str()) * ERFA_DD2R, azimuth, altitude);
    EXPECT_LT(observedError, 1.0 * kArcsec) << f[10] << " " << f[11];
    worst.observed = std::max(worst.observed, observedError);
    EXPECT_EQ(f[12].empty(), altitude < 0.0) << f[12];

    double pvh[2][3], pvb[2][3];
    eraEpv00(t.tt.jd1, t.tt.jd2, pvh, pvb);
    double sun[3] = {-(pvh[0][0] + gcrsM[0] / ERFA_DAU), -(pvh[0][1] + gcrsM[1] / ERFA_DAU),
                           -(pvh[0][2] + gcrsM[2] / ERFA_DAU)};
    double sunRa, sunDec;
    eraC2s(sun, &sunRa, &sunDec);
    referenceObserved(site, t, sunRa, sunDec, azimuth, altitude);
    altitude += refractionRad(altitude);
    const double sunError = std::fabs(std::atof(f[13].c_str()) * ERFA_DD2R - altitude);
    EXPECT_LT(sunError, 1.0 * kArcsec) << f[13];
    worst.sun = std::max(worst.sun, sunError);
  }
}

struct SiteCase {
  double latitudeDeg, longitudeDeg, heightM;
};
constexpr SiteCase kSites[] = {
    {-89.9, 179.9, 2835.0}, {-33.9, -179.9, 10.0}, {-33.9, 18.4, 10.0}, {0.0, 179.99, 0.0},
    {51.5, -0.1, 45.0},     {78.2, 15.6, 500.0},   {89.9, -179.99, 0.0}, {19.8, -155.5, 4200.0},
};

TEST(SiteTable, AgreesWithErfaFromPoleToPole1900To2100) {
  const CometRecord comet =
      findMpcComet(testing::readFile(COMETPOS_TEST_DATA "/CometEls_sample.txt"), "12P").comet;
  // UT days from 2000 January 1, 0h: 1900, 1950, 1973, 2000, 2024, 2050, 2100.
  constexpr double kFirstDays[] = {-36524.2, -18262.29, -9857.3, 0.623, 8765.4, 18262.92, 36525.16};
  Worst worst;
  for (const SiteCase& sc : kSites) {
    const Site site = siteAt(sc.latitudeDeg, sc.longitudeDeg, sc.heightM);
    SCOPED_TRACE(sc.latitudeDeg);
    for (double first : kFirstDays) {
      checkTable(comet, site, {TableDays(first), TableDays(first + 1.0), 0.13, TimeScale::ut1}, worst);
    }
  }
  RecordProperty("worst_place_mas", std::to_string(worst.place / kArcsec * 1000.0));
  RecordProperty("worst_observed_mas", std::to_string(worst.observed / kArcsec * 1000.0));
  RecordProperty("worst_sun_mas", std::to_string(worst.sun / kArcsec * 1000.0));
  RecordProperty("worst_delta_au", std::to_string(worst.delta));
}

TEST(SiteTable, CometAHundredthOfAnAuAway) {
  const TwoPartJd t0{2460389.5, 0.25};  // 2024 March 20, 6h TT: the perihelion below
  const precise::test::CloseApproach orbit = precise::test::closeApproachAt(t0);
  CometRecord comet;
  comet.name = "close approach";
  comet.orbit = testing::orbitFields(2024, 3, 20.25, static_cast<double>(orbit.q), 0.95,
                                     static_cast<double>(orbit.omegaDeg), static_cast<double>(orbit.nodeDeg),
                                     static_cast<double>(orbit.incDeg));
  const double t0Days = (t0.jd1 - 2451544.5) + t0.jd2;
  Worst worst;
  for (const SiteCase& sc : kSites) {
    SCOPED_TRACE(sc.latitudeDeg);
    checkTable(comet, siteAt(sc.latitudeDeg, sc.longitudeDeg, sc.heightM),
               {TableDays(t0Days - 0.5), TableDays(t0Days + 0.5), 1.0 / 24.0, TimeScale::ut1},
               worst);
  }
  RecordProperty("worst_place_mas", std::to_string(worst.place / kArcsec * 1000.0));
  RecordProperty("worst_observed_mas", std::to_string(worst.observed / kArcsec * 1000.0));
}

// The columns of the apparent place and the hour angle against eraAtco13
// without refraction (its observed right ascension less eo, its
// declination and hour angle) on the table's own astrometric place: within
// 0.05" and 0.1 s of time, from pole to pole, 1900 to 2100.
TEST(SiteTable, ApparentPlaceAndHourAngleAgreeWithErfa) {
  const CometRecord comet =
      findMpcComet(testing::readFile(COMETPOS_TEST_DATA "/CometEls_sample.txt"), "12P").comet;
  TableSettings settings = tableSettings(true);
  settings.columns.emplace();
  for (const char* name : {"ra_deg", "dec_deg", "ra_app_deg", "dec_app_deg", "hour_angle_h"}) {
    settings.columns->push_back(*tableColumnNamed(name));
  }
  double worstPlace = 0.0, worstHourAngle = 0.0;
  for (const SiteCase& sc : kSites) {
    settings.site = siteAt(sc.latitudeDeg, sc.longitudeDeg, sc.heightM);
    SCOPED_TRACE(sc.latitudeDeg);
    for (const double first : {-36524.2, 0.623, 8765.4, 36525.16}) {
      const EphemerisRange range{TableDays(first), TableDays(first + 1.0), 0.29, TimeScale::ut1};
      Channel out;
      ASSERT_TRUE(writeEphemeris(out, comet, "CometEls.txt", range, settings));
      const std::vector<std::vector<std::string>> records = csvRecords(out.pending);
      ASSERT_EQ(records.size(), 4u);
      for (std::size_t k = 0; k < records.size(); ++k) {
        const std::vector<std::string>& f = records[k];
        SCOPED_TRACE(f[0]);
        ASSERT_EQ(f.size(), 7u);
        const double ut = 2451544.5 + range.from.days + static_cast<double>(k) * range.step;
        double utc1, utc2, dut1, aob, zob, hob, dob, rob, eo;
        utcOf(Instant{TwoPartJd{ut, deltaTSeconds(ut) / 86400.0}, TwoPartJd{ut, 0.0}}, utc1, utc2, dut1);
        eraAtco13(std::atof(f[2].c_str()) * ERFA_DD2R, std::atof(f[3].c_str()) * ERFA_DD2R, 0.0, 0.0, 0.0, 0.0, utc1,
                  utc2, dut1, settings.site->longitudeEastRad, settings.site->latitudeRad, settings.site->heightM, 0.0,
                  0.0, 0.0, 10.0, 0.5, 0.55, &aob, &zob, &hob, &dob, &rob, &eo);
        const double place =
            eraSeps(std::atof(f[4].c_str()) * ERFA_DD2R, std::atof(f[5].c_str()) * ERFA_DD2R, eraAnp(rob - eo), dob);
        EXPECT_LT(place, 0.05 * kArcsec);
        worstPlace = std::max(worstPlace, place);
        const double seconds = std::fabs(std::remainder(std::atof(f[6].c_str()) - hob * 12.0 / ERFA_DPI, 24.0)) * 3600.0;
        EXPECT_LT(seconds, 0.1) << f[6];
        worstHourAngle = std::max(worstHourAngle, seconds);
      }
    }
  }
  RecordProperty("worst_apparent_mas", std::to_string(worstPlace / kArcsec * 1000.0));
  RecordProperty("worst_hour_angle_ms", std::to_string(worstHourAngle * 1000.0));
}

// The table of the comet from the site, as text or CSV.
std::string siteTable(const CometRecord& comet, const Site& site, const EphemerisRange& range, bool csv) {
  Channel out;
  TableSettings settings = tableSettings(csv);
  settings.site = site;
  EXPECT_TRUE(writeEphemeris(out, comet, "CometEls.txt", range, settings));
  return out.pending;
}

// The azimuths of a table as written, each row's: the CSV's az_deg field, the
// text's sixteenth word (date, time, RA and Dec in three, delta, r, elong,
// m1, motion, PA, alt, az).
std::vector<std::string> writtenAzimuths(const std::string& table, bool csv) {
  std::vector<std::string> azimuths;
  if (csv) {
    for (const std::vector<std::string>& f : csvRecords(table)) azimuths.push_back(f.at(11));
    return azimuths;
  }
  std::istringstream in(table);
  for (std::string line; std::getline(in, line);) {
    if (line.size() < 4 || line.compare(0, 2, "20") != 0) continue;
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    azimuths.push_back(w.at(15));
  }
  return azimuths;
}

// An azimuth that rounds to 360 at the table's decimals is written as 0:
// rows every 86 µs (4e-7° of azimuth; the CSV's 5 decimals) and every second
// (0.005°; the text's one) through the moment 12P crosses the meridian north
// of the zenith, so that a score of rows lie within half a unit of the last
// decimal below 360.
TEST(SiteTable, AnAzimuthRoundingTo360IsWrittenAs0) {
  const CometRecord comet =
      findMpcComet(testing::readFile(COMETPOS_TEST_DATA "/CometEls_sample.txt"), "12P").comet;
  const Site site = siteAt(-33.9, 18.4, 10.0);
  // The azimuth as the CSV writes it, from -180 to 180.
  const auto signedAzimuth = [&](double utDays) {
    const std::string table = siteTable(comet, site, {TableDays(utDays), TableDays(utDays), 1.0, TimeScale::ut1}, true);
    const double az = std::atof(writtenAzimuths(table, true).at(0).c_str());
    return az > 180.0 ? az - 360.0 : az;
  };
  // 2024 April 10 about 12:20 UT: the azimuth goes down through 0 (6.0° at 12h).
  double east = 8866.5, west = 8866.53;
  ASSERT_GT(signedAzimuth(east), 0.0);
  ASSERT_LT(signedAzimuth(west), 0.0);
  while (west - east > 1e-9) {
    const double middle = 0.5 * (east + west);
    (signedAzimuth(middle) > 0.0 ? east : west) = middle;
  }
  // Before the crossing just east of north, after it just west.
  for (const auto& [csv, step, before, after] : {std::tuple{true, 1e-9, "0.0000", "359.9999"},
                                                  std::tuple{false, 1.0 / 86400.0, "0.", "359."}}) {
    SCOPED_TRACE(csv ? "CSV" : "text");
    const std::vector<std::string> azimuths =
        writtenAzimuths(siteTable(comet, site, {TableDays(east - 100.0 * step), TableDays(east + 100.0 * step), step,
                                                TimeScale::ut1}, csv),
                        csv);
    ASSERT_EQ(azimuths.size(), 201u);
    EXPECT_EQ(azimuths.front().rfind(before, 0), 0u) << azimuths.front();
    EXPECT_EQ(azimuths.back().rfind(after, 0), 0u) << azimuths.back();
    for (const std::string& az : azimuths) EXPECT_NE(az.rfind("360", 0), 0u) << az;
  }
}

}  // namespace
}  // namespace cometpos
