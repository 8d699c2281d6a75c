// --approaches against a brute-force scan of the table: the table of the
// same range at 5-minute steps (its CSV read back), the separation of every
// star to V 6 and every deep-sky object with a magnitude to 12 (not a dark
// nebula) from each row's place, and its least values. Each approach the
// command lists is one of them, its separation within 0.1' + 2% and its time
// within 15 minutes; each one well within the limit is listed. Geocentric
// (TT) and from a site (UT), daily rows and rows four days apart.
#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "calendar/date_text.h"
#include "catalog/mpc_query.h"
#include "skydata/telescopic_catalogue.h"
#include "tests/csv_records.h"
#include "tests/test_files.h"

namespace cometpos {
namespace {

const std::string kElements = COMETPOS_TEST_DATA "/CometEls_sample.txt";

// The table or the list the command line (after "cometpos --comet 12P
// --elements FILE") writes, in memory; its chart in `chart`.
std::string run(std::vector<std::string> words, std::string* chart = nullptr) {
  words.insert(words.begin(), {"cometpos", "--comet", "12P", "--elements", kElements});
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const Command command = parseArguments(static_cast<int>(words.size()), argv.data(), ClockReading{});
  const auto* table = std::get_if<TableCommand>(&command);
  EXPECT_TRUE(table) << (std::holds_alternative<UsageError>(command) ? std::get<UsageError>(command).message : "");
  if (!table) return "";
  std::optional<Site> site;
  if (table->site) {
    std::ostringstream diagnostics;
    int status = 0;
    site = resolveSite(*table->site, diagnostics, status);
  }
  const CometRecord comet = findMpcComet(testing::readFile(kElements), "12P").comet;
  Channel out;
  TablePictures pictures;
  EXPECT_TRUE(writeTable(out, *table, comet, kElements, site, pictures));
  if (chart) *chart = pictures.chart;
  return out.pending;
}

using testing::csvRecords;

// Minutes from 2000 January 1, 0h of "YYYY-MM-DDTHH:MM[:SS][Z]".
double minutesOf(std::string text) {
  if (!text.empty() && text.back() == 'Z') text.pop_back();
  const std::optional<double> days = parseDateText(text, ClockReading{});
  EXPECT_TRUE(days) << text;
  return days.value_or(NAN) * 1440;
}

struct Target {
  std::string name;  // as the list writes it
  double ra, dec;    // radians
};

// The stars to V 6 and the objects with a magnitude to 12, named as the
// list names them: a star by its proper name, else its Bayer or Flamsteed
// designation and constellation, else its HIP number.
std::vector<Target> targets() {
  using namespace sky;
  std::vector<Target> all;
  for (std::size_t i = 0; i < hipparcosStarCount(); ++i) {
    const HipparcosStar s = hipparcosStar(i);
    if (s.vMag > 6) continue;
    std::string name = "HIP " + std::to_string(s.hip);
    if (const StarName* n = starName(s.hip)) {
      if (!n->properName.empty()) {
        name = n->properName;
      } else if (!n->bayer.empty() || !n->flamsteed.empty()) {
        name = std::string(!n->bayer.empty() ? n->bayer : n->flamsteed) +
               (n->constellation.empty() ? "" : " " + std::string(n->constellation));
      }
    }
    all.push_back({name, s.raJ2000Deg * ERFA_DD2R, s.decJ2000Deg * ERFA_DD2R});
  }
  for (std::size_t i = 0; i < deepSkyObjectCount(); ++i) {
    const DeepSkyObject o = deepSkyObject(i);
    if (!o.magnitude || *o.magnitude > 12 || o.type == DsoType::darkNebula) continue;
    all.push_back({std::string(o.designation), o.raJ2000Deg * ERFA_DD2R, o.decJ2000Deg * ERFA_DD2R});
  }
  return all;
}

struct Least {
  std::string name;
  double minutes, separationArcmin, positionAngleDeg;
  bool atEnd = false;  // the first or last row: an approach only if the separation grows beyond the range too
};

// The least separations of each target from the table's places, the first
// and last rows included when the separation grows away from them.
std::vector<Least> bruteForce(const std::vector<std::vector<std::string>>& rows, double withinArcmin) {
  std::vector<double> minutes, ra, dec;
  for (const auto& r : rows) {
    minutes.push_back(minutesOf(r[0]));
    ra.push_back(std::stod(r[2]) * ERFA_DD2R);
    dec.push_back(std::stod(r[3]) * ERFA_DD2R);
  }
  std::vector<Least> found;
  const double near = std::cos((withinArcmin / 60 + 2) * ERFA_DD2R);
  for (const Target& t : targets()) {
    // Only targets within two degrees of the hourly places more.
    bool close = false;
    for (std::size_t i = 0; i < ra.size() && !close; i += 12) {
      close = std::sin(dec[i]) * std::sin(t.dec) + std::cos(dec[i]) * std::cos(t.dec) * std::cos(ra[i] - t.ra) >= near;
    }
    if (!close) continue;
    std::vector<double> sep(ra.size());
    for (std::size_t i = 0; i < ra.size(); ++i) sep[i] = eraSeps(ra[i], dec[i], t.ra, t.dec) / ERFA_DD2R * 60;
    for (std::size_t i = 0; i < sep.size(); ++i) {
      const bool before = i == 0 || sep[i] <= sep[i - 1];
      const bool after = i + 1 == sep.size() || sep[i] < sep[i + 1];
      if (before && after && sep[i] <= withinArcmin + 2) {
        found.push_back({t.name, minutes[i], sep[i], eraAnp(eraPas(ra[i], dec[i], t.ra, t.dec)) / ERFA_DD2R,
                         i == 0 || i + 1 == sep.size()});
      }
    }
  }
  return found;
}

double tolerance(double separationArcmin) { return 0.1 + 0.02 * separationArcmin; }

TEST(TableApproaches, AgainstABruteForceScanOfTheTable) {
  const struct {
    std::vector<std::string> range, site;
    std::string step;
  } cases[] = {
      {{"--from", "2024-03-01", "--to", "2024-04-30"}, {}, "1d"},
      {{"--from", "2024-03-01", "--to", "2024-04-30"}, {}, "4d"},
      {{"--from", "2024-03-10T00:00Z", "--to", "2024-03-25T00:00Z"}, {"--site", "48.21N,16.37E,200"}, "1d"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words = c.range;
    words.insert(words.end(), c.site.begin(), c.site.end());
    SCOPED_TRACE(::testing::PrintToString(words) + " every " + c.step);
    std::vector<std::string> listWords = words, scanWords = words;
    for (const char* w : {"--csv", "--approaches", "--step"}) listWords.push_back(w);
    listWords.push_back(c.step);
    for (const char* w : {"--csv", "--step", "5m"}) scanWords.push_back(w);
    const std::string list = run(listWords);
    EXPECT_EQ(list.substr(0, list.find('\n')), c.site.empty() ? "object,type,mag,time_tt,separation_arcmin,pa_deg\r"
                                                              : "object,type,mag,time_ut,separation_arcmin,pa_deg,visible\r");
    const auto listed = csvRecords(list);
    const auto scanRows = csvRecords(run(scanWords));
    const std::vector<Least> scanned = bruteForce(scanRows, 60);
    ASSERT_GE(listed.size(), 4u);
    const auto matches = [](const Least& least, const std::string& name, double minutes, double separation) {
      return least.name == name && std::fabs(least.minutes - minutes) <= 15 &&
             std::fabs(least.separationArcmin - separation) <= tolerance(least.separationArcmin);
    };
    double previous = -1e300;
    for (const auto& r : listed) {
      ASSERT_EQ(r.size(), c.site.empty() ? 6u : 7u);
      const double minutes = minutesOf(r[3]), separation = std::stod(r[4]);
      if (!c.site.empty()) {
        // Seen or not as the scan's nearest row has the comet's altitude
        // (alt_deg) and the Sun's (sun_alt_deg), away from the thresholds.
        const auto nearest = std::min_element(scanRows.begin(), scanRows.end(), [&](const auto& a, const auto& b) {
          return std::fabs(minutesOf(a[0]) - minutes) < std::fabs(minutesOf(b[0]) - minutes);
        });
        const double alt = std::stod((*nearest)[10]), sun = std::stod((*nearest)[13]);
        if (std::fabs(alt - 10) > 1.5 && std::fabs(sun + 12) > 1.5) {
          EXPECT_EQ(r[6], alt >= 10 && sun <= -12 ? "yes" : "no") << r[0] << " at " << r[3];
        }
      }
      EXPECT_GE(minutes, previous) << "sorted by time";
      previous = minutes;
      EXPECT_LE(separation, 60.0);
      bool found = false;
      for (const Least& least : scanned) {
        if (!matches(least, r[0], minutes, separation)) continue;
        found = true;
        // The position angle of the object from the comet, within what 2.5
        // minutes of motion turn it by at that separation.
        EXPECT_LT(std::fabs(std::remainder(std::stod(r[5]) - least.positionAngleDeg, 360.0)), 2.0) << r[0];
      }
      EXPECT_TRUE(found) << r[0] << " at " << r[3] << ", " << r[4] << "′: no such least separation in the scan";
    }
    for (const Least& least : scanned) {
      if (least.separationArcmin > 60 - tolerance(60) || least.atEnd) continue;
      bool found = false;
      for (const auto& r : listed) found = found || matches(least, r[0], minutesOf(r[3]), std::stod(r[4]));
      EXPECT_TRUE(found) << least.name << " " << least.separationArcmin << "′ at minute " << least.minutes
                         << " not listed";
    }
  }
}

// The text list: the table's header lines, the limits, the heads and one
// line an approach; the same approaches as the CSV; the chart lists those in
// its field.
TEST(TableApproaches, TextListAndTheChartsCorner) {
  const std::vector<std::string> words = {"--from", "2024-03-10", "--to", "2024-03-20", "--approaches", "--within", "30"};
  const std::string text = run(words);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "12P/Pons-Brooks");
  EXPECT_EQ(lines[1].rfind("elements of J2000.0 from ", 0), 0u);
  EXPECT_EQ(lines[2], "perturbed by the planets from the elements' epoch 20240907");
  EXPECT_EQ(lines[4], "close approaches within 30′ of deep-sky objects to magnitude 12 and stars to V 6;"
                      " PA of the object from the comet");
  EXPECT_EQ(lines[5].rfind("object", 0), 0u);
  std::vector<std::string> csvWords = words;
  csvWords.push_back("--csv");
  const auto listed = csvRecords(run(csvWords));
  ASSERT_EQ(lines.size(), 6 + listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(lines[6 + i].rfind(listed[i][0], 0), 0u) << lines[6 + i];
    std::string when = listed[i][3];
    when[10] = ' ';
    EXPECT_NE(lines[6 + i].find(when), std::string::npos) << lines[6 + i];
  }
  const std::string none =
      run({"--from", "2024-03-10", "--to", "2024-03-10T06:00", "--step", "1h", "--approaches", "--within", "0.1"});
  EXPECT_EQ(none.substr(none.size() - 5), "none\n");
  // With a chart: the same list, and the chart's corner naming the ones in its field.
  std::vector<std::string> chartWords = words;
  for (const char* w : {"--chart", "c.svg", "--field", "8"}) chartWords.push_back(w);
  std::string chart;
  EXPECT_EQ(run(chartWords, &chart), text);
  std::size_t named = 0;
  for (const auto& r : listed) named += chart.find("class=\"approach\" data-id=\"" + r[0] + "\"") != std::string::npos;
  EXPECT_GE(named, 1u);
}

}  // namespace
}  // namespace cometpos
