// --goto and --track against INDI's telescope simulator, each test with a
// server of its own (indi_server.h), checked through the client library:
// the target against the program's apparent place and that against
// eraAtco13, the custom rates against the rule from the program's own
// places, the following on both sides of the pier, a recentring, the
// refusals with the mount not moved, and the errors.
#include <gtest/gtest.h>

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>

#include "mount/indi_link.h"
#include "tests/csv_records.h"
#include "tests/mount/indi_server.h"

namespace cometpos::testing {
namespace {

const std::string kElements = COMETPOS_SAMPLE_ELEMENTS;
const std::string kDevice = "Telescope Simulator";
constexpr double kLatitude = 40.0, kHeight = 100.0;

std::string number(double value) {
  std::ostringstream text;
  text.precision(10);
  text << value;
  return text.str();
}

// An element file of one comet made for now: on a parabola at perihelion
// this instant, 0.05 AU from the Earth towards the ecliptic's north pole
// (for a site at 40° N always up, 90° from the Sun), at right angles to the
// ecliptic, so that it crosses the sky at nearly 1"/s (0.1"/s of it in
// Dec): a wrong sign of a rate shows. Two-body (--two-body).
std::string fastCometFile(const std::filesystem::path& folder) {
  const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  const double jd = 2440587.5 + now / 86400.0;  // UTC for TT: the 69 s are a small part of the way
  double heliocentric[2][3], barycentric[2][3];
  eraEpv00(jd, 0.0, heliocentric, barycentric);
  const double obliquity = 84381.406 * ERFA_DAS2R;
  const double* e = heliocentric[0];
  const double x = e[0], y = std::cos(obliquity) * e[1] + std::sin(obliquity) * e[2];
  const double distance = std::sqrt(x * x + y * y), offset = 0.05;
  int year, month, day;
  double fraction;
  eraJd2cal(jd, 0.0, &year, &month, &day, &fraction);
  char line[256];
  std::snprintf(line, sizeof line,
                "    CK99Z090  %4d %02d %7.4f %9.6f  %8.6f  %8.4f  %8.4f  %8.4f  %04d%02d%02d  %4.1f %4.1f  %-56s %s\n",
                year, month, day + fraction, std::hypot(distance, offset), 1.0, std::atan2(offset, distance) * ERFA_DR2D,
                eraAnp(std::atan2(y, x)) * ERFA_DR2D, 90.0, year, month, day, 10.0, 4.0, "C/2099 Z9 (Fast)",
                "MPEC 2099-Z99");
  const std::filesystem::path path = folder / "fast.txt";
  std::ofstream(path) << line;
  return path.string();
}

// The program's table of the comet seen from the site: the date and the
// chosen columns of each row.
std::vector<std::vector<std::string>> table(const std::filesystem::path& folder, const std::string& comet,
                                            double longitude, const std::vector<std::string>& dates,
                                            const std::string& columns, const std::string& elements = kElements) {
  std::vector<std::string> words = {"--comet", comet, "--elements", elements, "--site",
                                    number(kLatitude) + "," + number(longitude) + "," + number(kHeight),
                                    "--from", dates[0], "--to", dates[1], "--columns", columns, "--csv"};
  if (dates.size() > 2) words.insert(words.end(), {"--step", dates[2]});
  if (elements != kElements) words.push_back("--two-body");  // the made comet's
  ProgramRun run(folder, words);
  EXPECT_EQ(run.finish(), 0) << run.err();
  return csvRecords(run.out());
}

// The longitude from which the comet stands at the hour angle now (hours, west positive).
double longitudeForHourAngle(const std::filesystem::path& folder, const std::string& comet, double hours,
                             const std::string& elements = kElements) {
  const auto rows = table(folder, comet, 0.0, {"now", "now"}, "hour_angle_h", elements);
  EXPECT_EQ(rows.size(), 1u);
  const double atGreenwich = std::stod(rows.at(0).at(2));
  return eraAnpm((hours - atGreenwich) * 15.0 * ERFA_DD2R) * ERFA_DR2D;
}

// A link of the test's own to the simulator: connected, at the site, tracking.
std::unique_ptr<mount::MountLink> preparedMount(const IndiTestServer& server, double longitude) {
  std::string problem;
  std::unique_ptr<mount::MountLink> link = mount::connectIndiServer("127.0.0.1", server.port(), 10, problem);
  if (!link) return nullptr;
  waitFor(30, [&]() { return link->switches(kDevice, "CONNECTION").has_value(); });
  link->sendSwitch(kDevice, "CONNECTION", "CONNECT");
  if (!waitFor(60, [&]() { return link->numbers(kDevice, "GEOGRAPHIC_COORD").has_value(); })) return nullptr;
  link->sendNumbers(kDevice, "GEOGRAPHIC_COORD",
                    {{"LAT", kLatitude}, {"LONG", longitude < 0 ? longitude + 360.0 : longitude}, {"ELEV", kHeight}});
  if (!waitFor(30, [&]() {
        const auto site = link->numbers(kDevice, "GEOGRAPHIC_COORD");
        return site && std::fabs(*(*site)["LAT"] - kLatitude) < 1e-6;
      })) {
    return nullptr;
  }
  return link;
}

// A simulator of its own with the test's link to it, the mount at the site
// from which the comet stands at the hour angle now.
struct Simulator {
  IndiTestServer server;
  double longitude = 0.0;
  std::unique_ptr<mount::MountLink> link;  // let go before the server stops

  bool start(const std::string& comet, double hourAngle, const std::string& elements = kElements) {
    if (!server.start({"indi_simulator_telescope"})) return false;
    longitude = longitudeForHourAngle(server.folder(), comet, hourAngle, elements);
    link = preparedMount(server, longitude);
    return link != nullptr;
  }
  std::string site() const { return number(kLatitude) + "," + number(longitude) + "," + number(kHeight); }
};

double arcsecBetween(double ra1Deg, double dec1Deg, double ra2Deg, double dec2Deg) {
  return eraSeps(ra1Deg * ERFA_DD2R, dec1Deg * ERFA_DD2R, ra2Deg * ERFA_DD2R, dec2Deg * ERFA_DD2R) * ERFA_DR2AS;
}

// "YYYY-MM-DD HH:MM:SS" of the slew's line as the table's "YYYY-MM-DDTHH:MM:SSZ".
std::string slewMoment(const std::string& out) {
  std::smatch match;
  if (!std::regex_search(out, match, std::regex("for (\\d{4}-\\d\\d-\\d\\d) (\\d\\d:\\d\\d:\\d\\d) UT:"))) return "";
  return match[1].str() + "T" + match[2].str() + "Z";
}

// The goto's target is the program's topocentric apparent place of date for
// the moment it was sent (within 1"), and that place is eraAtco13's without
// refraction (within 0.05"): the site the mount's own, the server named by
// COMETPOS_INDI.
TEST(IndiMount, GotoTargetIsTheProgramsApparentPlace) {
  Simulator simulator;
  ASSERT_TRUE(simulator.start("73P", -2.0)) << simulator.server.log();
  const IndiTestServer& server = simulator.server;
  const auto& link = simulator.link;
  const double longitude = simulator.longitude;
  ProgramRun run(server.folder(), {"--goto", "--comet", "73P", "--elements", kElements},
                 {"COMETPOS_INDI=" + server.address()});
  ASSERT_EQ(run.finish(), 0) << run.err();
  const std::string moment = slewMoment(run.out());
  ASSERT_FALSE(moment.empty()) << run.out();
  const auto target = link->numbers(kDevice, "TARGET_EOD_COORD");
  ASSERT_TRUE(target);
  const auto rows = table(server.folder(), "73P", longitude, {moment, moment}, "ra_deg,dec_deg,ra_app_deg,dec_app_deg");
  ASSERT_EQ(rows.size(), 1u);
  const double ra = std::stod(rows[0][2]), dec = std::stod(rows[0][3]);
  const double raApp = std::stod(rows[0][4]), decApp = std::stod(rows[0][5]);
  const double targetError = arcsecBetween(*(*target)["RA"] * 15.0, *(*target)["DEC"], raApp, decApp);
  EXPECT_LT(targetError, 1.0);
  // eraAtco13 at zero pressure, UT1 taken as UTC as the program does.
  int year, month, day, hour, minute, second;
  ASSERT_EQ(std::sscanf(moment.c_str(), "%d-%d-%dT%d:%d:%dZ", &year, &month, &day, &hour, &minute, &second), 6);
  double utc1, utc2;
  // 1: a dubious year (beyond the leap seconds ERFA knows), which the program takes the same way.
  ASSERT_GE(eraDtf2d("UTC", year, month, day, hour, minute, second, &utc1, &utc2), 0);
  double aob, zob, hob, dob, rob, eo;
  ASSERT_GE(eraAtco13(ra * ERFA_DD2R, dec * ERFA_DD2R, 0, 0, 0, 0, utc1, utc2, 0.0, longitude * ERFA_DD2R,
                      kLatitude * ERFA_DD2R, kHeight, 0, 0, 0.0, 10.0, 0.5, 0.55, &aob, &zob, &hob, &dob, &rob, &eo),
            0);
  const double placeError = arcsecBetween(raApp, decApp, eraAnp(rob - eo) * ERFA_DR2D, dob * ERFA_DR2D);
  EXPECT_LT(placeError, 0.05);
  std::printf("the target %.4f\" from the program's apparent place, that %.4f\" from eraAtco13's\n", targetError,
              placeError);
  // The end of the slew is said with the mount's reported place.
  EXPECT_NE(run.out().find("slew ended"), std::string::npos) << run.out();
}

// One tracking run of the comet at the hour angle; the rates and pier side
// read from the simulator at its second update.
struct Tracked {
  int status = -1;
  std::string out, err;
  std::string pierSide;
  double rateRa = 0, rateDec = 0, expectedRa = 0, expectedDec = 0;
  bool custom = false;    // TRACK_CUSTOM while it tracked
  bool sidereal = false;  // TRACK_SIDEREAL once it ended
};

// The comet "fast" is fastCometFile's.
Tracked trackFor(const std::string& comet, double hourAngle, const std::vector<std::string>& extra = {},
                 const std::function<void(mount::MountLink&)>& meddle = {}) {
  Tracked tracked;
  Simulator simulator;
  // The made comet's file in the server's folder, made before the server starts.
  char folder[] = "/tmp/cometpos-indi-XXXXXX";
  if (!::mkdtemp(folder)) return tracked;
  const bool fast = comet == "fast";
  const std::string elements = fast ? fastCometFile(folder) : kElements;
  const std::string name = fast ? "C/2099 Z9" : comet;
  const bool started = simulator.start(name, hourAngle, elements);
  if (!started) {
    std::filesystem::remove_all(folder);
    return tracked;
  }
  const IndiTestServer& server = simulator.server;
  const auto& link = simulator.link;
  const double longitude = simulator.longitude;
  std::vector<std::string> words = {"--goto", "--track", "--for", "30s", "--comet", name, "--elements", elements,
                                    "--indi", server.address(), "--site", simulator.site()};
  if (fast) words.push_back("--two-body");
  words.insert(words.end(), extra.begin(), extra.end());
  ProgramRun run(server.folder(), words);
  // The slew's two lines and the first update: the rates are set.
  waitFor(120, [&]() {
    const std::string out = run.out();
    return std::count(out.begin(), out.end(), '\n') >= 3;
  });
  // Our own link's reports come a little after the program's.
  waitFor(10, [&]() {
    const auto modeNow = link->switches(kDevice, "TELESCOPE_TRACK_MODE");
    return modeNow && modeNow->isOn("TRACK_CUSTOM");
  });
  const auto now = std::chrono::system_clock::now();
  const double unix = std::chrono::duration<double>(now.time_since_epoch()).count();
  const auto rates = link->numbers(kDevice, "TELESCOPE_TRACK_RATE");
  const auto side = link->switches(kDevice, "TELESCOPE_PIER_SIDE");
  const auto mode = link->switches(kDevice, "TELESCOPE_TRACK_MODE");
  tracked.custom = mode && mode->isOn("TRACK_CUSTOM");
  if (rates) {
    tracked.rateRa = *(*rates)["TRACK_RATE_RA"];
    tracked.rateDec = *(*rates)["TRACK_RATE_DE"];
  }
  if (side) tracked.pierSide = side->isOn("PIER_WEST") ? "west" : side->isOn("PIER_EAST") ? "east" : "";
  // The rule from the program's own places a minute apart about that moment.
  const auto iso = [](double seconds) {
    const std::time_t whole = static_cast<std::time_t>(std::llround(seconds));
    std::tm utc{};
    gmtime_r(&whole, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(text);
  };
  const auto rows = table(server.folder(), name, longitude, {iso(unix - 30), iso(unix + 30), "60s"},
                          "ra_app_deg,dec_app_deg", elements);
  if (rows.size() == 2) {
    const double raRate = eraAnpm((std::stod(rows[1][2]) - std::stod(rows[0][2])) * ERFA_DD2R) * ERFA_DR2AS / 60.0;
    const double decRate = (std::stod(rows[1][3]) - std::stod(rows[0][3])) * 3600.0 / 60.0;
    tracked.expectedRa = 15.041067 - raRate;
    tracked.expectedDec = tracked.pierSide == "west" ? -decRate : decRate;
  }
  if (meddle) meddle(*link);
  tracked.status = run.finish();
  tracked.out = run.out();
  tracked.err = run.err();
  waitFor(10, [&]() {
    const auto modeNow = link->switches(kDevice, "TELESCOPE_TRACK_MODE");
    return modeNow && modeNow->isOn("TRACK_SIDEREAL");
  });
  const auto after = link->switches(kDevice, "TELESCOPE_TRACK_MODE");
  tracked.sidereal = after && after->isOn("TRACK_SIDEREAL");
  std::filesystem::remove_all(folder);
  return tracked;
}

// The errors of the update lines, arc-seconds.
std::vector<double> updateErrors(const std::string& out) {
  std::vector<double> errors;
  const std::regex error("error ([0-9.]+)\u2033");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), error); it != std::sregex_iterator(); ++it) {
    errors.push_back(std::stod((*it)[1].str()));
  }
  return errors;
}

// Custom rates by the rule, and the mount on the comet, east of the
// meridian (the tube on the west side of the pier) and west of it; the
// comet a fast one, whose Dec rate shows its sign.
void expectFollowed(const std::string& comet, double hourAngle, const std::string& pierSide) {
  const Tracked tracked = trackFor(comet, hourAngle);
  ASSERT_EQ(tracked.status, 0) << tracked.err << tracked.out;
  EXPECT_EQ(tracked.pierSide, pierSide);
  EXPECT_TRUE(tracked.custom);
  EXPECT_NEAR(tracked.rateRa, tracked.expectedRa, 0.01) << tracked.out;
  EXPECT_NEAR(tracked.rateDec, tracked.expectedDec, 0.01) << tracked.out;
  EXPECT_GT(std::fabs(tracked.expectedDec), 0.05);  // a sign that shows
  const std::vector<double> errors = updateErrors(tracked.out);
  EXPECT_GE(errors.size(), 4u) << tracked.out;
  std::printf("rates %.5f %+.5f\"/s, by the rule %.5f %+.5f\"/s; the largest error %.1f\"\n", tracked.rateRa,
              tracked.rateDec, tracked.expectedRa, tracked.expectedDec,
              errors.empty() ? 0.0 : *std::max_element(errors.begin(), errors.end()));
  for (const double e : errors) EXPECT_LT(e, 20.0) << tracked.out;
  EXPECT_EQ(tracked.out.find("recentring"), std::string::npos) << tracked.out;
  EXPECT_NE(tracked.out.find("tracking ends"), std::string::npos) << tracked.out;
  EXPECT_TRUE(tracked.sidereal);
}

TEST(IndiMount, TrackingFollowsTheCometEastOfTheMeridian) { expectFollowed("fast", -2.0, "west"); }
TEST(IndiMount, TrackingFollowsTheCometWestOfTheMeridian) { expectFollowed("fast", 2.0, "east"); }

// Moved off the comet by half a degree while it tracks, the mount is sent
// back by a new goto, and ends on the comet.
TEST(IndiMount, RecentresWhenTheErrorPassesTheLimit) {
  const Tracked tracked = trackFor("73P", -2.0, {"--recenter", "30"}, [](mount::MountLink& link) {
    const auto place = link.numbers(kDevice, "EQUATORIAL_EOD_COORD");
    link.sendNumbers(kDevice, "EQUATORIAL_EOD_COORD", {{"RA", *(*place)["RA"]}, {"DEC", *(*place)["DEC"] + 0.5}});
  });
  ASSERT_EQ(tracked.status, 0) << tracked.err << tracked.out;
  EXPECT_NE(tracked.out.find("recentring ("), std::string::npos) << tracked.out;
  const std::vector<double> errors = updateErrors(tracked.out);
  ASSERT_FALSE(errors.empty());
  EXPECT_LT(errors.back(), 30.0) << tracked.out;
}

// Tracking ends, exit 0 with the mount at the sidereal rate, on SIGTERM and
// when the comet sets below --min-alt (2P, west of the meridian, sinking).
TEST(IndiMount, TrackingEndsOnASignalAndAtTheCometsSetting) {
  Simulator simulator;
  ASSERT_TRUE(simulator.start("2P", 3.0)) << simulator.server.log();
  IndiTestServer& server = simulator.server;
  const auto& link = simulator.link;
  const double longitude = simulator.longitude;
  const std::string site = simulator.site();
  const std::vector<std::string> words = {"--goto", "--track", "--comet", "2P", "--elements", kElements, "--indi",
                                          server.address(), "--site", site};
  const auto sidereal = [&]() {
    return waitFor(10, [&]() {
      const auto mode = link->switches(kDevice, "TELESCOPE_TRACK_MODE");
      return mode && mode->isOn("TRACK_SIDEREAL");
    });
  };
  {
    ProgramRun run(server.folder(), words);
    ASSERT_TRUE(waitFor(120, [&]() { return run.out().find("error") != std::string::npos; })) << run.err();
    run.signal(SIGTERM);
    EXPECT_EQ(run.finish(60), 0) << run.err();
    EXPECT_NE(run.out().find(": asked to stop; the mount tracks at the sidereal rate\n"), std::string::npos)
        << run.out();
    EXPECT_TRUE(sidereal());
  }
  {
    // Its altitude now less a tenth of a degree: set within a minute.
    const auto rows = table(server.folder(), "2P", longitude, {"now", "now"}, "alt_deg");
    ASSERT_EQ(rows.size(), 1u);
    std::vector<std::string> setting = words;
    setting.insert(setting.end(), {"--min-alt", number(std::stod(rows[0][2]) - 0.1)});
    ProgramRun run(server.folder(), setting);
    EXPECT_EQ(run.finish(180), 0) << run.err();
    EXPECT_NE(run.out().find(": the comet has set below --min-alt "), std::string::npos) << run.out();
    EXPECT_TRUE(sidereal());
  }
}

// Refused below --min-alt, inside --sun-keepout and when parked, each with
// one line and exit 1, the mount's target not changed; --unpark unparks.
TEST(IndiMount, RefusesWithoutMovingTheMount) {
  Simulator simulator;
  ASSERT_TRUE(simulator.start("2P", 2.0)) << simulator.server.log();
  const IndiTestServer& server = simulator.server;
  const auto& link = simulator.link;
  const auto targetNow = [&]() {
    const auto target = link->numbers(kDevice, "TARGET_EOD_COORD");
    const auto ra = target ? (*target)["RA"] : std::nullopt, dec = target ? (*target)["DEC"] : std::nullopt;
    return std::pair{ra.value_or(-1.0), dec.value_or(-1.0)};
  };
  const std::vector<std::string> words = {"--goto", "--comet", "2P", "--elements", kElements, "--indi", server.address()};
  const auto refused = [&](std::vector<std::string> extra, const std::string& message) {
    SCOPED_TRACE(message);
    const auto before = targetNow();
    extra.insert(extra.begin(), words.begin(), words.end());
    ProgramRun run(server.folder(), extra);
    EXPECT_EQ(run.finish(), 1);
    const std::string err = run.err();
    EXPECT_NE(err.find(message), std::string::npos) << err;
    // The line, after the note on which of the file's two lines of 2P is used.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_EQ(run.out(), "");
    EXPECT_EQ(targetNow(), before);
  };
  refused({"--min-alt", "89.5"}, "below --min-alt 89.5\u00B0: the mount is not moved\n");
  refused({"--sun-keepout", "90"}, "from the Sun, inside --sun-keepout 90.0\u00B0: the mount is not moved\n");
  // Parked where it stands: no slew to the park position.
  link->sendSwitch(kDevice, "TELESCOPE_PARK_OPTION", "PARK_CURRENT");
  waitFor(30, [&]() {
    const auto option = link->switches(kDevice, "TELESCOPE_PARK_OPTION");
    return option && option->state == mount::PropertyState::ok;
  });
  link->sendSwitch(kDevice, "TELESCOPE_PARK", "PARK");
  ASSERT_TRUE(waitFor(180, [&]() {
    const auto park = link->switches(kDevice, "TELESCOPE_PARK");
    return park && park->isOn("PARK") && park->state == mount::PropertyState::ok;
  }));
  refused({}, "cometpos: the mount is parked: --unpark unparks it\n");
  const auto parked = link->switches(kDevice, "TELESCOPE_PARK");
  EXPECT_TRUE(parked && parked->isOn("PARK"));
  ProgramRun unparked(server.folder(), [&]() {
    auto all = words;
    all.push_back("--unpark");
    return all;
  }());
  EXPECT_EQ(unparked.finish(), 0) << unparked.err();
  EXPECT_TRUE(waitFor(30, [&]() {
    const auto park = link->switches(kDevice, "TELESCOPE_PARK");
    return park && park->isOn("UNPARK");
  }));
}

// The errors: one line each, exit 1.
TEST(IndiMount, ErrorsAreOneLineAndExitOne) {
  const std::vector<std::string> goto73P = {"--goto", "--comet", "73P", "--elements", kElements, "--site", "40,0"};
  const auto words = [&](std::vector<std::string> extra) {
    extra.insert(extra.begin(), goto73P.begin(), goto73P.end());
    return extra;
  };
  const auto oneLine = [](const ProgramRun& run, const std::string& message) {
    const std::string err = run.err();
    EXPECT_NE(err.find(message), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  };
  {
    // No server on the port.
    char folder[] = "/tmp/cometpos-indi-XXXXXX";
    ASSERT_TRUE(::mkdtemp(folder));
    const std::string address = "127.0.0.1:" + std::to_string(freePort());
    {
      ProgramRun run(folder, words({"--indi", address}));
      EXPECT_EQ(run.finish(), 1);
      oneLine(run, "cometpos: no INDI server answers at " + address + "\n");
    }
    std::filesystem::remove_all(folder);
  }
  {
    // A server without a telescope.
    IndiTestServer server;
    ASSERT_TRUE(server.start({"indi_simulator_focus"})) << server.log();
    ProgramRun run(server.folder(), words({"--indi", server.address()}));
    EXPECT_EQ(run.finish(), 1);
    oneLine(run, "cometpos: no telescope device on the INDI server");
  }
  IndiTestServer server;
  ASSERT_TRUE(server.start({"indi_simulator_telescope"})) << server.log();
  {
    ProgramRun run(server.folder(), words({"--indi", server.address(), "--mount", "Other"}));
    EXPECT_EQ(run.finish(), 1);
    oneLine(run, "cometpos: no device 'Other' on the INDI server (its devices: 'Telescope Simulator')\n");
  }
  const double longitude = longitudeForHourAngle(server.folder(), "73P", -2.0);
  const auto link = preparedMount(server, longitude);
  ASSERT_TRUE(link);
  const std::string site = number(kLatitude) + "," + number(longitude) + "," + number(kHeight);
  {
    // From the pole to the comet in a second: too short; the mount is stopped.
    ProgramRun run(server.folder(), {"--goto", "--comet", "73P", "--elements", kElements, "--indi", server.address(),
                                     "--site", site, "--timeout", "1"});
    EXPECT_EQ(run.finish(), 1);
    oneLine(run, "cometpos: the slew did not end within 1 s (--timeout): the mount was stopped\n");
    EXPECT_TRUE(waitFor(30, [&]() {
      const auto place = link->numbers(kDevice, "EQUATORIAL_EOD_COORD");
      return place && place->state != mount::PropertyState::busy;
    }));
  }
  {
    // The server gone while it tracks.
    ProgramRun run(server.folder(), {"--goto", "--track", "--comet", "73P", "--elements", kElements, "--indi",
                                     server.address(), "--site", site});
    waitFor(120, [&]() { return run.out().find("error") != std::string::npos; });
    server.stop();
    EXPECT_EQ(run.finish(120), 1);
    oneLine(run, "cometpos: the INDI server closed the connection ('Telescope Simulator')\n");
  }
}

}  // namespace
}  // namespace cometpos::testing
