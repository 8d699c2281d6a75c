// The mount's rules without a server: the checks of what a device reports
// (a table of hostile values), the tracking rates and their pier side, the
// safety refusals, the recentring, and a whole goto on a table of
// properties standing for a mount.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "mount/pointing_rules.h"
#include "mount/pointing_session.h"

namespace cometpos::mount {
namespace {

// NaN compares false with everything, so a range check written as "refuse if below or above" would
// let it through; the tables below use it to hold the checks to refusing whatever is not proven in
// range.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Each value goes through all three number checks, because their ranges differ: 90.0 is no right
// ascension but a good declination and a good rate, and 1e5 + 1 is refused by all three.
TEST(DeviceValues, HostileValuesAreRefusedAndGoodOnesKept) {
  struct Case {
    double value;
    // What each check should return for the value; nothing means refused.
    std::optional<double> ra, dec, rate;
  };
  const Case cases[] = {
      {12.5, 12.5, 12.5, 12.5},
      {0.0, 0.0, 0.0, 0.0},
      {24.0, 0.0, 24.0, 24.0},  // 24 h is 0 h
      {-1e-9, std::nullopt, -1e-9, -1e-9},
      {24.000001, std::nullopt, 24.000001, 24.000001},
      {90.0, std::nullopt, 90.0, 90.0},
      {-90.000001, std::nullopt, std::nullopt, -90.000001},
      {1e5 + 1, std::nullopt, std::nullopt, std::nullopt},
      {kNaN, std::nullopt, std::nullopt, std::nullopt},
      {kInf, std::nullopt, std::nullopt, std::nullopt},
      {-kInf, std::nullopt, std::nullopt, std::nullopt},
  };
  // The optionals are compared exactly, so a kept value has to come back unchanged, apart from the
  // 24 h folded to 0 h.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(deviceRaHours(c.value), c.ra);
    EXPECT_EQ(deviceDecDeg(c.value), c.dec);
    EXPECT_EQ(deviceRate(c.value), c.rate);
  }
  // Longitudes are taken in either convention, 0 to 360 or -180 to 180, and come back signed: 300
  // gives 300 - 360 = -60, while -106 stays as it is.
  struct SiteCase {
    double lat, lon, elevation;
    std::optional<double> longitudeEastDeg;  // nothing: refused
  };
  // Each refused row has one bad field and zeros elsewhere, so a failure points to the check of
  // that field.
  const SiteCase sites[] = {
      {40.0, 300.0, 100.0, -60.0},  // INDI's longitudes run 0 .. 360 east
      {-33.9, 18.4, 0.0, 18.4},
      {40.0, -106.0, 1600.0, -106.0},
      {90.5, 0.0, 0.0, std::nullopt},
      {0.0, 360.5, 0.0, std::nullopt},
      {0.0, -180.5, 0.0, std::nullopt},
      {0.0, 0.0, 1e6, std::nullopt},
      {0.0, 0.0, -501.0, std::nullopt},
      {kNaN, 0.0, 0.0, std::nullopt},
      {0.0, kInf, 0.0, std::nullopt},
      {0.0, 0.0, kNaN, std::nullopt},
  };
  for (const SiteCase& s : sites) {
    SCOPED_TRACE(std::to_string(s.lat) + "," + std::to_string(s.lon) + "," + std::to_string(s.elevation));
    const std::optional<Site> site = deviceSite(s.lat, s.lon, s.elevation);
    // This has to be an ASSERT: the expected longitude is dereferenced below, which needs both
    // optionals to agree.
    ASSERT_EQ(site.has_value(), s.longitudeEastDeg.has_value());
    if (site) {
      EXPECT_NEAR(site->longitudeEastRad * 180.0 / M_PI, *s.longitudeEastDeg, 1e-9);
    }
  }
  // The whole text has to be a plain number. The C conversions would skip the blank of " 5", stop
  // before the newline of "5\n" and wrap "-1" round to a huge value. 99999999999 is more than 32
  // bits hold and is refused even where unsigned long is wider.
  const std::pair<const char*, std::optional<unsigned long>> interfaces[] = {
      {"5", 5}, {"0", 0}, {"", std::nullopt}, {"abc", std::nullopt}, {"-1", std::nullopt},
      {" 5", std::nullopt}, {"99999999999", std::nullopt}, {"5\n", std::nullopt}};
  for (const auto& [text, bits] : interfaces) EXPECT_EQ(deviceInterfaces(text), bits) << text;
  // Control characters (escape, newline, delete) are refused wherever they stand in the name, and
  // the length limit is inclusive: 128 characters pass, 129 do not.
  const std::pair<std::string, bool> names[] = {
      {"Telescope Simulator", true}, {"EQMod Mount", true}, {"", false}, {"a\x1b[2Jb", false},
      {"line\nbreak", false}, {"del\x7f", false}, {std::string(128, 'x'), true}, {std::string(129, 'x'), false}};
  for (const auto& [name, good] : names) EXPECT_EQ(isDeviceName(name), good) << name;
}

// The rule: RA rate = sidereal - dRA/dt, Dec rate = dDec/dt, reversed on the
// west side of the pier; the sky rates of a comet from two places, through 0h.
TEST(TrackingRates, FollowTheCometOnEitherSideOfThePier) {
  // Rates are in arcseconds per second. A comet moving east at 0.5 needs the RA axis slower,
  // 15.041067 - 0.5 = 14.541067; one moving west at 30 needs it faster, 45.041067. An unknown pier
  // side is treated like east: the declination rate keeps its sign.
  struct Case {
    AxisRates sky;
    PierSide side;
    double ra, dec;  // written out: 15.041067 - dRA/dt, +-dDec/dt
  };
  const Case cases[] = {
      {{0.5, 0.2}, PierSide::east, 14.541067, 0.2},
      {{0.5, 0.2}, PierSide::west, 14.541067, -0.2},
      {{-30.0, -1.25}, PierSide::west, 45.041067, 1.25},
      {{0.0, 0.0}, PierSide::unknown, 15.041067, 0.0},
      {{1.0, -0.5}, PierSide::unknown, 14.041067, -0.5},
  };
  for (const Case& c : cases) {
    const AxisRates rates = mountRates(c.sky, c.side);
    EXPECT_NEAR(rates.ra, c.ra, 1e-9);
    EXPECT_NEAR(rates.dec, c.dec, 1e-9);
  }
  // 0.0002 h of RA through 0h in 60 s: 10.8" of RA, 0.18"/s; Dec up 6" in it.
  PointingPlace before, after;
  // Subtracted plainly, these two right ascensions differ by -23.9998 h; the rate comes out right
  // only if the difference is first brought to the short way round, +0.0002 h.
  before.raHours = 23.9999;
  after.raHours = 0.0001;
  before.decDeg = 10.0;
  after.decDeg = 10.0 + 6.0 / 3600.0;
  const AxisRates through = placeRates(before, after, 60.0);
  EXPECT_NEAR(through.ra, 0.18, 1e-6);
  EXPECT_NEAR(through.dec, 0.1, 1e-9);
  // The same step backwards through 0h: the wrap has to work in both directions and give the same
  // size with the other sign.
  EXPECT_NEAR(placeRates(after, before, 60.0).ra, -0.18, 1e-6);
}

// Both limits belong to the allowed side: exactly 10.0° of altitude and 15.0° from the Sun pass,
// 9.99 and 14.99 do not. A NaN in either figure is a refusal too, so a place that could not be
// worked out never moves the mount.
TEST(Safety, BelowTheAltitudeOrNearTheSunIsRefused) {
  const SafetyLimits limits{10.0, 15.0};
  struct Case {
    double altitude, sun;
    const char* refusal;  // a part of the message, or nullptr
  };
  const Case cases[] = {
      {10.0, 15.0, nullptr},
      {45.0, 120.0, nullptr},
      {9.99, 90.0, "below --min-alt 10.0"},
      {-30.0, 90.0, "altitude -30.0"},
      {45.0, 14.99, "inside --sun-keepout 15.0"},
      {kNaN, 90.0, "below --min-alt"},
      {45.0, kNaN, "--sun-keepout"},
  };
  for (const Case& c : cases) {
    PointingPlace place;
    place.altitudeDeg = c.altitude;
    place.sunSeparationDeg = c.sun;
    const std::optional<std::string> refusal = pointingRefusal(place, limits);
    // A wrong answer ends the test here, before the message is dereferenced.
    ASSERT_EQ(refusal.has_value(), c.refusal != nullptr) << c.altitude << " " << c.sun;
    if (c.refusal) {
      EXPECT_NE(refusal->find(c.refusal), std::string::npos) << *refusal;
    }
  }
}

// A large error takes precedence over the clock: with both limits passed (20.1 and 12.0) the
// reason given is the error. The clock counts as due at exactly its limit, and a NaN error asks
// for a recentring instead of passing as small.
TEST(Recentring, OnTheErrorOrOnTheClock) {
  const RecentreRule rule{20.0, 10.0};
  EXPECT_EQ(recentreDecision(19.9, 9.9, rule), Recentre::no);
  EXPECT_EQ(recentreDecision(20.1, 0.0, rule), Recentre::error);
  EXPECT_EQ(recentreDecision(20.1, 12.0, rule), Recentre::error);
  EXPECT_EQ(recentreDecision(5.0, 10.0, rule), Recentre::due);
  EXPECT_EQ(recentreDecision(kNaN, 0.0, rule), Recentre::error);
  // The predicted error: the mount's place carried on at the rates it follows.
  PointingPlace then;
  then.raHours = 10.0 + 0.5 * 100.0 / 54000.0;  // 0.5"/s of RA for 100 s
  then.decDeg = 20.0;
  // The arguments are the mount's RA in hours and Dec in degrees, the rates it follows, the
  // seconds elapsed and the comet's place by then. The mount's 0.5"/s over 100 s covers the
  // comet's 50", so nothing is left.
  EXPECT_NEAR(predictedErrorArcsec(10.0, 20.0, {0.5, 0.0}, 100.0, then), 0.0, 1e-6);
  // Left at the sidereal rate it falls behind by 50" of RA, 50 cos 20° on the sky.
  EXPECT_NEAR(predictedErrorArcsec(10.0, 20.0, {}, 100.0, then), 50.0 * std::cos(20.0 * M_PI / 180.0), 1e-4);
}

TEST(Sites, DifferBeyondAHundredthOfADegreeOrAHundredMetres) {
  const auto site = [](double lat, double lon, double h) {
    Site s;
    s.latitudeRad = lat * M_PI / 180.0;
    s.longitudeEastRad = lon * M_PI / 180.0;
    s.heightM = h;
    return s;
  };
  // All three differences sit just inside their limits at once; the next three lines each put one
  // of them just outside, so no limit can hide behind another.
  EXPECT_FALSE(sitesDiffer(site(40, 10, 0), site(40.009, 10.009, 99)));
  EXPECT_TRUE(sitesDiffer(site(40, 10, 0), site(40.011, 10, 0)));
  EXPECT_TRUE(sitesDiffer(site(40, 10, 0), site(40, 9.989, 0)));
  EXPECT_TRUE(sitesDiffer(site(40, 10, 0), site(40, 10, 101)));
  // The plain difference is 359.993°, the real one 0.004 + 0.003 = 0.007°, inside the hundredth of
  // a degree.
  EXPECT_FALSE(sitesDiffer(site(0, 179.996, 0), site(0, -179.997, 0)));  // across the date line
}

// A mount as a table of properties: a slew ends at the next report (or
// never, or refused), every send is kept.
class TableMount : public MountLink {
 public:
  // How a sent EQUATORIAL_EOD_COORD turns out: busy until the next waitForReport, busy for good,
  // or in alert as soon as it is sent.
  enum class Slew { ends, never, alert };
  Slew slew = Slew::ends;
  // Makes sendNumbers return false before it records anything, so a refused send leaves no trace
  // in `sent`.
  bool refuseNumbers = false;
  // Device, then property, then its state and elements. Tests edit these tables directly before
  // the run to set up a mount's condition.
  std::map<std::string, std::map<std::string, NumberValues>> numbers_;
  std::map<std::string, std::map<std::string, SwitchValues>> switches_;
  std::map<std::string, std::string> interfaces;  // device: DRIVER_INTERFACE
  std::vector<std::string> sent;                  // "PROPERTY.ELEMENT=VALUE", in order
  // Time that waitForReport pretends to have waited. point() adds it to the clock, so a 30 s
  // timeout runs out without the test sleeping.
  double virtualSeconds = 0.0;

  // The starting state needs no preparation: connected, unparked, tracking, and set to track after
  // a slew. A plain goto then sends just the coordinates, and each test changes only what it is
  // about.
  TableMount() {
    interfaces["Focuser"] = "8";
    interfaces["Mount"] = "5";
    switches_["Mount"]["CONNECTION"] = {PropertyState::ok, {{"CONNECT", true}, {"DISCONNECT", false}}};
    switches_["Mount"]["ON_COORD_SET"] = {PropertyState::ok, {{"TRACK", true}, {"SLEW", false}, {"SYNC", false}}};
    switches_["Mount"]["TELESCOPE_PARK"] = {PropertyState::ok, {{"PARK", false}, {"UNPARK", true}}};
    switches_["Mount"]["TELESCOPE_TRACK_STATE"] = {PropertyState::ok, {{"TRACK_ON", true}, {"TRACK_OFF", false}}};
    switches_["Mount"]["TELESCOPE_ABORT_MOTION"] = {PropertyState::ok, {{"ABORT", false}}};
    numbers_["Mount"]["EQUATORIAL_EOD_COORD"] = {PropertyState::ok, {{"RA", 3.0}, {"DEC", 5.0}}};
    // LONG 350 is the same meridian as -10°, which the test with a differing site relies on.
    numbers_["Mount"]["GEOGRAPHIC_COORD"] = {PropertyState::ok, {{"LAT", 40.0}, {"LONG", 350.0}, {"ELEV", 10.0}}};
  }
  // The map gives the names in alphabetical order, so "Focuser" comes before "Mount" and simply
  // taking the first device would pick the wrong one.
  std::vector<std::string> devices() override {
    std::vector<std::string> names;
    for (const auto& [name, unused] : interfaces) names.push_back(name);
    return names;
  }
  // The count() checks come first because operator[] would create the missing device or property,
  // which would then seem to exist on the next call.
  std::optional<NumberValues> numbers(const std::string& d, const std::string& p) override {
    if (!numbers_.count(d) || !numbers_[d].count(p)) return std::nullopt;
    return numbers_[d][p];
  }
  std::optional<SwitchValues> switches(const std::string& d, const std::string& p) override {
    if (!switches_.count(d) || !switches_[d].count(p)) return std::nullopt;
    return switches_[d][p];
  }
  std::optional<std::string> text(const std::string& d, const std::string& p, const std::string& e) override {
    if (p == "DRIVER_INFO" && e == "DRIVER_INTERFACE" && interfaces.count(d)) return interfaces[d];
    return std::nullopt;
  }
  bool sendNumbers(const std::string& d, const std::string& p,
                   const std::vector<std::pair<std::string, double>>& values) override {
    // A property missing from the table is refused just like a flagged refusal, before anything is
    // recorded.
    if (refuseNumbers || !numbers(d, p)) return false;
    for (const auto& [e, v] : values) sent.push_back(p + "." + e + "=" + std::to_string(v));
    // Coordinates are held back in target_ and the old place stays in the table, as with a real
    // mount that is still moving; other numbers take effect at once.
    if (p == "EQUATORIAL_EOD_COORD") {
      target_ = values;
      numbers_[d][p].state = slew == Slew::alert ? PropertyState::alert : PropertyState::busy;
    } else {
      numbers_[d][p].elements = values;
    }
    ++reports_;
    return true;
  }
  bool sendSwitch(const std::string& d, const std::string& p, const std::string& e) override {
    if (!switches(d, p)) return false;
    sent.push_back(p + "." + e + "=On");
    // The elements act as a one-of-many switch: the named one goes on and all others go off, so
    // sending UNPARK also clears PARK.
    for (auto& [name, on] : switches_[d][p].elements) on = name == e;
    ++reports_;
    return true;
  }
  bool connected() override { return true; }
  std::uint64_t reports() override { return reports_; }
  std::uint64_t definitions() override { return 0; }
  // Never sleeps: it moves the virtual clock on by the full wait and, for a slew that ends, puts
  // the mount exactly on its target. The report count rises even if nothing changed.
  void waitForReport(double seconds) override {
    virtualSeconds += seconds;
    NumberValues& place = numbers_["Mount"]["EQUATORIAL_EOD_COORD"];
    if (place.state == PropertyState::busy && slew == Slew::ends) {
      place.elements = target_;
      place.state = PropertyState::ok;
    }
    ++reports_;
  }
  // Unparking counts as moving here; switching the tracking or aborting does not.
  bool moved() const {
    for (const std::string& s : sent) {
      if (s.rfind("EQUATORIAL_EOD_COORD", 0) == 0 || s.rfind("TELESCOPE_PARK", 0) == 0) return true;
    }
    return false;
  }

 private:
  std::vector<std::pair<std::string, double>> target_;
  std::uint64_t reports_ = 0;
};

struct Outcome {
  int status;
  std::string out, err;
};

// Runs a whole goto against the table and collects its status and both streams. The settings are a
// copy, so the comet's name and the waits set below override the test's own without touching them.
Outcome point(TableMount& mount, PointingSettings settings, PointingPlace place = {6.5, 20.0, 45.0, 120.0, 90.0}) {
  PointingHooks hooks;
  // The same place for any site and moment: the comet stands still, so the numbers expected by the
  // tests do not depend on when they run.
  hooks.placeAt = [place](const Site&, double) { return std::optional(place); };
  const auto start = std::chrono::system_clock::now();
  // The clock runs on, plus the time the table mount was waited for.
  hooks.now = [&mount, start]() {
    // 1.8e9 Unix seconds is 2027-01-15 08:00:00 UT, the moment the output test looks for. Real
    // time is added so that the clock also advances between waits.
    return 1.8e9 + std::chrono::duration<double>(std::chrono::system_clock::now() - start).count() +
           mount.virtualSeconds;
  };
  settings.cometName = "12P/Pons-Brooks";
  settings.devicesWaitSeconds = 1.0;
  settings.slewTimeoutSeconds = 30.0;
  std::ostringstream out, err;
  const int status = runPointing(mount, settings, hooks, out, err);
  return {status, out.str(), err.str()};
}

TEST(Goto, SlewsToThePlaceAndEndsWithTheMountsPlace) {
  TableMount mount;
  const Outcome run = point(mount, {});
  EXPECT_EQ(run.status, 0) << run.err;
  // The full list is compared, so an unneeded switch sent to a mount already tracking would fail
  // the test as well.
  EXPECT_EQ(mount.sent, (std::vector<std::string>{"EQUATORIAL_EOD_COORD.RA=6.500000", "EQUATORIAL_EOD_COORD.DEC=20.000000"}));
  // The moment is a whole second, a little after the clock's start.
  EXPECT_TRUE(std::regex_search(run.out, std::regex("^slewing Mount to 12P/Pons-Brooks for 2027-01-15 08:00:0[1-9] UT: "
                                                    "RA 6.500000 h, Dec \\+20.00000\u00B0")))
      << run.out;
  EXPECT_NE(run.out.find("slew ended"), std::string::npos) << run.out;
  // The table mount lands exactly on the coordinates sent and the comet has not moved, so the
  // distance has to be zero.
  EXPECT_NE(run.out.find("0.0\u2033 from the comet"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
}

TEST(Goto, RefusalsAndFailuresLeaveTheMountAsItWas) {
  struct Case {
    const char* what;
    // Changes the mount, the settings or the comet's place before the run. The lambdas capture
    // nothing, which is what lets them convert to a plain function pointer.
    void (*prepare)(TableMount&, PointingSettings&, PointingPlace&);
    const char* message;  // the one line on standard error, or its beginning
    bool aborted;
  };
  // Each row spoils one thing in a goto that would otherwise succeed. The unknown device carries
  // an escape character that has to reach the terminal as '?', never raw.
  const Case cases[] = {
      {"below the altitude", [](TableMount&, PointingSettings&, PointingPlace& p) { p.altitudeDeg = 5.0; },
       "cometpos: the comet is at altitude 5.0\u00B0, below --min-alt 10.0\u00B0: the mount is not moved\n", false},
      {"near the Sun", [](TableMount&, PointingSettings&, PointingPlace& p) { p.sunSeparationDeg = 10.0; },
       "cometpos: the comet is 10.0\u00B0 from the Sun, inside --sun-keepout 15.0\u00B0: the mount is not moved\n",
       false},
      {"parked",
       [](TableMount& m, PointingSettings&, PointingPlace&) {
         m.switches_["Mount"]["TELESCOPE_PARK"].elements = {{"PARK", true}, {"UNPARK", false}};
       },
       "cometpos: the mount is parked: --unpark unparks it\n", false},
      {"no telescope", [](TableMount& m, PointingSettings&, PointingPlace&) { m.interfaces.erase("Mount"); },
       "cometpos: no telescope device on the INDI server (its devices: 'Focuser')\n", false},
      {"no such device", [](TableMount&, PointingSettings& s, PointingPlace&) { s.device = "Other\x1b[2J"; },
       "cometpos: no device 'Other?[2J' on the INDI server", false},
      {"not a telescope", [](TableMount&, PointingSettings& s, PointingPlace&) { s.device = "Focuser"; },
       "cometpos: the device 'Focuser' is no telescope (its DRIVER_INTERFACE)\n", false},
      {"refused property", [](TableMount& m, PointingSettings&, PointingPlace&) { m.refuseNumbers = true; },
       "cometpos: the mount refused EQUATORIAL_EOD_COORD\n", false},
      {"refused slew", [](TableMount& m, PointingSettings&, PointingPlace&) { m.slew = TableMount::Slew::alert; },
       "cometpos: the mount refused the slew (EQUATORIAL_EOD_COORD)\n", false},
      {"hostile site",
       [](TableMount& m, PointingSettings&, PointingPlace&) {
         m.numbers_["Mount"]["GEOGRAPHIC_COORD"].elements = {{"LAT", kNaN}, {"LONG", 0.0}, {"ELEV", 0.0}};
       },
       "cometpos: the mount's site (GEOGRAPHIC_COORD) is not a place on the Earth: --site gives one\n", false},
      {"slow slew",
       [](TableMount& m, PointingSettings&, PointingPlace&) { m.slew = TableMount::Slew::never; },
       "cometpos: the slew did not end within 30 s (--timeout): the mount was stopped\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TableMount mount;
    PointingSettings settings;
    PointingPlace place{6.5, 20.0, 45.0, 120.0, 90.0};
    c.prepare(mount, settings, place);
    const Outcome run = point(mount, settings, place);
    EXPECT_EQ(run.status, 1);
    // rfind from position 0 tests whether the output begins with the message; the newline count
    // below then makes sure that it is a single line.
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // In these two cases the failure comes after the coordinates have gone out, so the check that
    // nothing moved does not apply to them.
    const bool slewSent = std::string(c.what) == "slow slew" || std::string(c.what) == "refused slew";
    if (!slewSent) {
      EXPECT_FALSE(mount.moved()) << c.what;
    }
    // The abort has to be the last thing sent, and only when the slew ran out of time; a slew the
    // mount itself refused is not followed by one.
    EXPECT_EQ(!mount.sent.empty() && mount.sent.back() == "TELESCOPE_ABORT_MOTION.ABORT=On", c.aborted);
  }
}

TEST(Goto, UnparksOnlyWhenAskedAndSaysWhenTheSitesDiffer) {
  TableMount mount;
  mount.switches_["Mount"]["TELESCOPE_PARK"].elements = {{"PARK", true}, {"UNPARK", false}};
  PointingSettings settings;
  settings.unpark = true;
  Site site;
  // Only the latitude differs from the mount's 40.0°, by 0.5° against a limit of 0.01°. That is a
  // warning and not a failure: the status stays 0.
  site.latitudeRad = 40.5 * M_PI / 180.0;
  site.longitudeEastRad = -10.0 * M_PI / 180.0;
  settings.site = site;
  const Outcome run = point(mount, settings);
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_FALSE(mount.sent.empty());
  // The unparking has to go out before anything else, ahead of the coordinates.
  EXPECT_EQ(mount.sent.front(), "TELESCOPE_PARK.UNPARK=On");
  EXPECT_EQ(run.err,
            "cometpos: the mount's site (GEOGRAPHIC_COORD +40.0000\u00B0, -10.0000\u00B0, 10 m) differs from --site: "
            "--site is used\n");
}

TEST(Goto, DryRunSaysWhatItWouldSetAndSendsNothing) {
  TableMount mount;
  // Tracking is off and the mount is not set to track after a slew, so the dry run has both
  // switches to list besides the coordinates.
  mount.switches_["Mount"]["TELESCOPE_TRACK_STATE"].elements = {{"TRACK_ON", false}, {"TRACK_OFF", true}};
  mount.switches_["Mount"]["ON_COORD_SET"].elements = {{"TRACK", false}, {"SLEW", true}};
  PointingSettings settings;
  settings.dryRun = true;
  const Outcome run = point(mount, settings);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(mount.sent.empty());
  const std::string lines[] = {"Mount.ON_COORD_SET.TRACK=On\n", "Mount.TELESCOPE_TRACK_STATE.TRACK_ON=On\n",
                               "Mount.EQUATORIAL_EOD_COORD.RA=6.50000000\n",
                               "Mount.EQUATORIAL_EOD_COORD.DEC=20.00000000\n"};
  // Each search starts where the last line was found, so the lines must appear in this order.
  // After a miss the position is npos and the remaining searches fail too.
  std::size_t at = 0;
  for (const std::string& line : lines) {
    at = run.out.find(line, at);
    EXPECT_NE(at, std::string::npos) << line << run.out;
  }
  EXPECT_EQ(run.out.find("slew ended"), std::string::npos);
}

}  // namespace
}  // namespace cometpos::mount
