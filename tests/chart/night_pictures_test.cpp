// The pictures of the night command, in memory from its command line: the
// night's curves where the picture's own axes put them against the
// program's altitudes scanned every 10 s, its twilights where the scanned
// Sun has them, its windows the night's, the local clock's hours; the
// nights' curves holding each night's record; the ten brightest of a list,
// their names escaped.
#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/commands.h"
#include "catalog/mpc_query.h"
#include "night/plan.h"
#include "svg_document.h"
#include "tests/test_files.h"

namespace cometpos {
namespace {

using namespace svg_checks;

const std::string kElements = COMETPOS_TEST_DATA "/CometEls_sample.txt";
constexpr double kTenSeconds = 10.0 / 86400.0;

struct NightRun {
  NightCommand command;
  Site site;
  std::string text, picture;
};

// The command line (after "cometpos") run on the comet, or on the file's
// text when `comet` is empty, as writeNight runs it.
NightRun runNight(std::vector<std::string> words, const std::string& comet, const std::string& fileText) {
  words.insert(words.begin(), "cometpos");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const Command command = parseArguments(static_cast<int>(words.size()), argv.data(), ClockReading{});
  NightRun run{};
  const auto* night = std::get_if<NightCommand>(&command);
  EXPECT_TRUE(night) << (std::holds_alternative<UsageError>(command) ? std::get<UsageError>(command).message : "");
  if (!night) return run;
  run.command = *night;
  run.site = std::get<Site>(night->site.given);
  Channel out;
  if (comet.empty()) {
    EXPECT_TRUE(writeNight(out, *night, run.site, nullptr, readMpcFile(fileText), &run.picture));
  } else {
    const CometRecord record = findMpcComet(fileText, comet).comet;
    EXPECT_TRUE(writeNight(out, *night, run.site, &record, {}, &run.picture));
  }
  run.text = out.pending;
  return run;
}

// "2024-10-14T23:00:00Z" as UT days from 2000 January 1.
double isoDays(const std::string& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char zone = 0;
  EXPECT_EQ(std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d%c", &year, &month, &day, &hour, &minute, &second, &zone), 7)
      << text;
  EXPECT_EQ(zone, 'Z') << text;
  double djm0 = 0.0, djm = 0.0;
  eraCal2jd(year, month, day, &djm0, &djm);
  return djm0 + djm - 2451544.5 + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

// The picture's axes as its root states them.
struct Axes {
  double t0, t1, x0, x1, alt0, alt1, y0, y1;
  double time(double x) const { return t0 + (x - x0) / (x1 - x0) * (t1 - t0); }
  double altitude(double y) const { return alt0 + (y - y0) / (y1 - y0) * (alt1 - alt0); }
  double x(double t) const { return x0 + (t - t0) / (t1 - t0) * (x1 - x0); }
};

Axes axesOf(const Document& doc) {
  const Element& root = doc.elements.front();
  return {isoDays(root.attributes.at("data-t0")), isoDays(root.attributes.at("data-t1")), root.number("data-x0"),
          root.number("data-x1"), root.number("data-alt0"), root.number("data-alt1"), root.number("data-y0"),
          root.number("data-y1")};
}

// A polyline's vertices as (UT days, degrees) by the axes.
std::vector<std::pair<double, double>> timedVertices(const Element& polyline, const Axes& axes) {
  std::vector<std::pair<double, double>> out;
  for (const auto& [x, y] : vertices(polyline)) out.emplace_back(axes.time(x), axes.altitude(y));
  return out;
}

// The polyline's altitude at t, by its straight segments; NAN outside it.
double along(const std::vector<std::pair<double, double>>& v, double t) {
  for (std::size_t k = 0; k + 1 < v.size(); ++k) {
    if (t >= v[k].first && t <= v[k + 1].first) {
      const double f = (t - v[k].first) / (v[k + 1].first - v[k].first);
      return v[k].second + f * (v[k + 1].second - v[k].second);
    }
  }
  return NAN;
}

// Every curve within 0.2° of the altitudes the program gives every 10 s over
// the axis, where they are on it (0° up), and a vertex at least every 10 minutes.
void expectCurvesOnTheScan(const NightRun& run, const std::vector<std::string>& names) {
  const Document doc = parse(run.picture);
  ASSERT_TRUE(doc.wellFormed) << doc.error;
  const Axes axes = axesOf(doc);
  EXPECT_EQ(axes.alt0, 0.0);
  EXPECT_EQ(axes.alt1, 90.0);
  EXPECT_GT(axes.x1, axes.x0);
  EXPECT_LT(axes.y1, axes.y0);
  const std::string text = testing::readFile(kElements);
  sky::Viewpoint view = sky::siteViewpoint(run.site);
  const auto curves = doc.withClass("altitude");
  ASSERT_EQ(curves.size(), names.size());
  std::vector<sky::CometBody> bodies;
  std::vector<std::vector<std::pair<double, double>>> drawn;
  for (std::size_t c = 0; c < names.size(); ++c) {
    EXPECT_EQ(curves[c].attributes.at("data-name"), names[c]);
    bodies.push_back(nightBody(findMpcComet(text, names[c]).comet));
    drawn.push_back(timedVertices(curves[c], axes));
  }
  const auto moonCurves = doc.withClass("moon");
  ASSERT_EQ(moonCurves.size(), 1u);
  const auto moon = timedVertices(moonCurves[0], axes);
  EXPECT_NEAR(moon.front().first, axes.t0, 1e-6);
  EXPECT_NEAR(moon.back().first, axes.t1, 1e-6);
  int compared = 0;
  for (double t = axes.t0; t <= axes.t1; t += kTenSeconds) {
    const sky::SkyFrame frame = sky::skyFrameAt(view, night::nightInstant(t));
    const double moonAltitude = sky::moonAt(frame, view.moon).horizontal.apparentAltitudeRad * ERFA_DR2D;
    if (moonAltitude >= 0.0) {
      EXPECT_NEAR(along(moon, t), moonAltitude, 0.2) << t;
    }
    for (std::size_t c = 0; c < bodies.size(); ++c) {
      const double altitude = sky::cometAt(frame, bodies[c])->horizontal->apparentAltitudeRad * ERFA_DR2D;
      if (altitude < 0.0) continue;
      EXPECT_NEAR(along(drawn[c], t), altitude, 0.2) << names[c] << " " << t;
      ++compared;
    }
  }
  EXPECT_GT(compared, 100);
  for (const Element& curve : curves) {
    const auto v = timedVertices(curve, axes);
    for (std::size_t k = 0; k + 1 < v.size(); ++k) EXPECT_LE(v[k + 1].first - v[k].first, 10.0 / 1440.0);
  }
}

// Tsuchinshan-ATLAS from Albuquerque two days after its closest approach,
// low in the west after sunset with the Moon nearly full, and from Cape
// Town a week later; 12P from Fairbanks in March; NEOWISE in the polar day
// at 78° N (the axis the whole night) and 12P in the polar night.
TEST(NightPicture, CurvesWhereTheAxesPutThemOnTheScannedAltitudes) {
  const struct {
    const char *date, *comet, *site, *name;
  } cases[] = {
      {"2024-10-14", "C/2023 A3", "35.0844,-106.6504,1500", "C/2023 A3 (Tsuchinshan-ATLAS)"},
      {"2024-10-21", "C/2023 A3", "-33.9,18.4", "C/2023 A3 (Tsuchinshan-ATLAS)"},
      {"2024-03-20", "12P", "64.8,-147.7", "12P/Pons-Brooks"},
      {"2020-06-21", "C/2020 F3", "78.2,15.6", "C/2020 F3 (NEOWISE)"},
      {"2023-12-22", "12P", "78.2,15.6", "12P/Pons-Brooks"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + c.site);
    const NightRun run =
        runNight({"--night", c.date, "--comet", c.comet, "--site", c.site, "--plot", "n.svg"}, c.comet,
                 testing::readFile(kElements));
    expectCurvesOnTheScan(run, {c.name});
  }
}

// The twilights where the Sun scanned every 10 s has them, each band's
// pixels where its times put them; the --min-alt line at its altitude; the
// windows the night's, in the comet's row.
TEST(NightPicture, TwilightsMinimumAltitudeAndWindows) {
  const NightRun run = runNight({"--night", "2024-01-16", "--comet", "12P", "--site", "50,10", "--plot", "n.svg",
                                 "--min-alt", "15.5"},
                                "12P", testing::readFile(kElements));
  const Document doc = parse(run.picture);
  ASSERT_TRUE(doc.wellFormed) << doc.error;
  const Axes axes = axesOf(doc);
  sky::Viewpoint view = sky::siteViewpoint(run.site);
  // The scanned bands, from the first below the horizon to the last.
  std::vector<std::pair<std::string, std::pair<double, double>>> scanned;
  for (double t = axes.t0; t <= axes.t1; t += kTenSeconds) {
    const double sun = sky::sunAt(sky::skyFrameAt(view, night::nightInstant(t))).geometricAltitudeRad * ERFA_DR2D;
    const char* level = sun >= -0.833 ? "" : sun >= -6 ? "civil" : sun >= -12 ? "nautical" : sun >= -18 ? "astronomical"
                                                                                                 : "night";
    if (scanned.empty() || scanned.back().first != level) {
      if (!scanned.empty()) scanned.back().second.second = t - kTenSeconds / 2;
      scanned.push_back({level, {t - kTenSeconds / 2, axes.t1}});
    }
  }
  std::erase_if(scanned, [](const auto& band) { return band.first.empty(); });
  const auto shades = doc.withClass("twilight");
  ASSERT_EQ(shades.size(), scanned.size());
  for (std::size_t k = 0; k < shades.size(); ++k) {
    EXPECT_EQ(shades[k].attributes.at("data-level"), scanned[k].first);
    const double start = isoDays(shades[k].attributes.at("data-start")), end = isoDays(shades[k].attributes.at("data-end"));
    EXPECT_NEAR(start, scanned[k].second.first, 1.0 / 1440.0) << k;
    EXPECT_NEAR(end, scanned[k].second.second, 1.0 / 1440.0) << k;
    EXPECT_NEAR(shades[k].number("x"), axes.x(start), 0.1) << k;
    EXPECT_NEAR(shades[k].number("x") + shades[k].number("width"), axes.x(end), 0.15) << k;
  }
  const auto minimum = doc.withClass("min-alt");
  ASSERT_EQ(minimum.size(), 1u);
  EXPECT_EQ(minimum[0].number("data-alt"), 15.5);
  EXPECT_NEAR(axes.altitude(minimum[0].number("y1")), 15.5, 0.01);
  // The windows of the night as --night finds them.
  sky::Viewpoint own = sky::siteViewpoint(run.site);
  night::NightSky sky = night::prepareNightSky(own, night::nightOf(run.command.date, run.site), run.command.night);
  const std::vector<night::ObservingWindow> windows =
      night::observingWindows(sky, nightBody(findMpcComet(testing::readFile(kElements), "12P").comet));
  const auto marked = doc.withClass("window");
  ASSERT_EQ(marked.size(), windows.size());
  ASSERT_EQ(windows.size(), 2u);
  for (std::size_t k = 0; k < windows.size(); ++k) {
    EXPECT_EQ(marked[k].attributes.at("data-name"), "12P/Pons-Brooks");
    EXPECT_NEAR(isoDays(marked[k].attributes.at("data-start")), daysOn(windows[k].start, TimeScale::ut1), 0.6 / 86400);
    EXPECT_NEAR(isoDays(marked[k].attributes.at("data-end")), daysOn(windows[k].end, TimeScale::ut1), 0.6 / 86400);
  }
}

// With --local-time the local clock's hours stand above the plot where its
// UT puts them: 18:00 MDT is 00:00 UT.
TEST(NightPicture, LocalHoursOnASecondAxis) {
  const char* saved = std::getenv("TZ");
  const std::string kept = saved ? saved : "";
  setenv("TZ", "MST7MDT,M3.2.0,M11.1.0", 1);
  tzset();
  const NightRun run = runNight({"--night", "2024-10-14", "--comet", "C/2023 A3", "--site", "35.0844,-106.6504,1500",
                                 "--plot", "n.svg", "--local-time"},
                                "C/2023 A3", testing::readFile(kElements));
  if (saved) {
    setenv("TZ", kept.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  const Document doc = parse(run.picture);
  ASSERT_TRUE(doc.wellFormed) << doc.error;
  const Axes axes = axesOf(doc);
  bool found = false;
  for (const Element& e : doc.elements) {
    if (e.name != "text" || e.text != "18:00") continue;
    const double t = axes.time(e.number("x"));
    EXPECT_NEAR(t - std::floor(t + 0.5), 0.0, 0.2 / 1440.0) << t;
    found = true;
  }
  EXPECT_TRUE(found) << run.picture;
  EXPECT_NE(run.picture.find(">local time (MDT)<"), std::string::npos);
  const NightRun plain = runNight({"--night", "2024-10-14", "--comet", "C/2023 A3", "--site", "35.0844,-106.6504,1500",
                                   "--plot", "n.svg"},
                                  "C/2023 A3", testing::readFile(kElements));
  EXPECT_EQ(plain.picture.find("local-ticks"), std::string::npos);
}

// A list of twelve comets: the ten brightest drawn, brightest first, each
// with its full name escaped and its listed window.
TEST(NightPicture, TheTenBrightestOfTheList) {
  std::string file;
  const std::string sample = testing::readFile(kElements);
  const std::size_t at = sample.find("    CK20F030");
  const std::string neowise = sample.substr(at, sample.find('\n', at) - at);
  std::vector<std::string> names;
  for (int k = 0; k < 12; ++k) {
    std::string l = neowise;
    char h[8];
    std::snprintf(h, sizeof h, "%4.1f", 7.5 + 0.1 * k);
    l.replace(91, 4, h);
    const std::string name = "C/2020 F3-" + std::to_string(k) + (k == 1 ? " <&> \"x\"" : "");
    l.replace(102, 56, name + std::string(56 - name.size(), ' '));
    names.push_back(name);
    file += l + "\n";
  }
  const NightRun run = runNight({"--night", "2020-07-20", "--site", "50,10", "--plot", "n.svg"}, "", file);
  const Document doc = parse(run.picture);
  ASSERT_TRUE(doc.wellFormed) << doc.error;
  const auto curves = doc.withClass("altitude");
  ASSERT_EQ(curves.size(), 10u);
  for (std::size_t k = 0; k < curves.size(); ++k) EXPECT_EQ(curves[k].attributes.at("data-name"), names[k]);
  EXPECT_EQ(doc.withClass("window").size(), 10u);
  EXPECT_NE(doc.elements[1].text.find("10 brightest of the 12"), std::string::npos) << doc.elements[1].text;
}

// The nights of a comet: each night's window minutes, minutes without the
// Moon and best altitude where the panels' stated axes put them, as the
// records have them; the nights' x linear in their dates.
TEST(NightsPicture, CurvesHoldEachNightsRecord) {
  const NightRun run = runNight({"--night", "2024-10-10", "--to", "2024-10-25", "--comet", "C/2023 A3", "--site",
                                 "35.0844,-106.6504,1500", "--plot", "n.svg"},
                                "C/2023 A3", testing::readFile(kElements));
  const Document doc = parse(run.picture);
  ASSERT_TRUE(doc.wellFormed) << doc.error;
  const Element& root = doc.elements.front();
  EXPECT_EQ(root.attributes.at("data-d0"), "2024-10-10");
  EXPECT_EQ(root.attributes.at("data-d1"), "2024-10-25");
  const double x0 = root.number("data-x0"), x1 = root.number("data-x1");
  sky::Viewpoint view = sky::siteViewpoint(run.site);
  const std::vector<night::NightRecord> records =
      night::nightsOfComet(view, run.site, run.command.date, *run.command.lastDate, run.command.night,
                           nightBody(findMpcComet(testing::readFile(kElements), "C/2023 A3").comet));
  ASSERT_EQ(records.size(), 16u);
  struct Panel {
    double v0, v1, y0, y1;
  };
  const auto panelOf = [&](const char* quantity) {
    for (const Element& p : doc.withClass("panel")) {
      if (p.attributes.at("data-quantity") == quantity) {
        return Panel{p.number("data-v0"), p.number("data-v1"), p.number("data-y0"), p.number("data-y1")};
      }
    }
    ADD_FAILURE() << quantity;
    return Panel{0, 1, 0, 1};
  };
  const auto check = [&](const char* cls, const char* quantity, double tolerance, auto value) {
    const Panel p = panelOf(quantity);
    std::vector<std::pair<double, double>> points;
    for (const Element& curve : doc.withClass(cls)) {
      for (const auto& xy : vertices(curve)) points.push_back(xy);
    }
    std::size_t k = 0;
    for (const night::NightRecord& r : records) {
      const std::optional<double> expected = value(r);
      if (!expected) continue;
      ASSERT_LT(k, points.size()) << cls;
      const double night = records.front().date.days + (points[k].first - x0) / (x1 - x0) * 15.0;
      EXPECT_NEAR(night, r.date.days, 0.01) << cls;
      EXPECT_NEAR(p.v0 + (points[k].second - p.y0) / (p.y1 - p.y0) * (p.v1 - p.v0), *expected, tolerance) << cls;
      ++k;
    }
    EXPECT_EQ(k, points.size()) << cls;
  };
  check("window-minutes", "window-minutes", 0.5, [](const night::NightRecord& r) {
    return std::optional(r.window ? night::windowDays(*r.window) * 1440.0 : 0.0);
  });
  check("moonless-minutes", "window-minutes", 0.5,
        [](const night::NightRecord& r) { return std::optional(r.window ? r.moonlessMinutes : 0.0); });
  check("best-altitude", "best-altitude", 0.2, [](const night::NightRecord& r) {
    return r.window ? std::optional(r.window->best.figures.altitudeDeg) : std::nullopt;
  });
  check("moon-illumination", "moon-illumination", 0.005,
        [](const night::NightRecord& r) { return std::optional(r.moonFraction); });
  EXPECT_GE(std::count_if(records.begin(), records.end(), [](const auto& r) { return r.window.has_value(); }), 10);
  EXPECT_GE(std::count_if(records.begin(), records.end(), [](const auto& r) { return !r.window; }), 3);
}

}  // namespace
}  // namespace cometpos
