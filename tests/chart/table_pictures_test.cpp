// The pictures of a table command, in memory from its command line: the
// chart's track and marks where the table's own rows (read back from its
// CSV) put them, the stars through the projection's formula, the graph's
// curves holding the rows' m1 and elongation, untrusted names escaped.
#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/commands.h"
#include "catalog/mpc_query.h"
#include "svg_document.h"
#include "tests/csv_records.h"
#include "tests/test_files.h"

namespace cometpos {
namespace {

using namespace svg_checks;

const std::string kElements = COMETPOS_TEST_DATA "/CometEls_sample.txt";

struct TableRun {
  TableCommand command;
  std::string table;
  TablePictures pictures;
};

// The command line (after "cometpos --comet 12P --elements FILE") run on
// the comet as writeTable runs it.
TableRun runTable(std::vector<std::string> words, const CometRecord& comet) {
  words.insert(words.begin(), {"cometpos", "--comet", "12P", "--elements", kElements});
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const Command command = parseArguments(static_cast<int>(words.size()), argv.data(), ClockReading{});
  TableRun run{};
  const auto* table = std::get_if<TableCommand>(&command);
  EXPECT_TRUE(table);
  if (!table) return run;
  run.command = *table;
  std::optional<Site> site;
  if (table->site) {
    std::ostringstream diagnostics;
    int status = 0;
    site = resolveSite(*table->site, diagnostics, status);
    EXPECT_TRUE(site) << diagnostics.str();
  }
  Channel out;
  EXPECT_TRUE(writeTable(out, *table, comet, table->comet.elementsFile, site, run.pictures));
  run.table = out.pending;
  return run;
}

struct CsvRow {
  std::string date;
  double raDeg, decDeg, elongationDeg;
  std::optional<double> m1;
};

std::vector<CsvRow> csvRows(const std::string& csv) {
  std::vector<CsvRow> rows;
  for (const std::vector<std::string>& fields : testing::csvRecords(csv)) {
    // Nine fields, eleven with the precise table's sky motion.
    EXPECT_TRUE(fields.size() == 9 || fields.size() == 11) << fields.size();
    if (fields.size() < 8) continue;
    rows.push_back({fields[0], std::stod(fields[2]), std::stod(fields[3]), std::stod(fields[6]),
                    fields[7].empty() ? std::nullopt : std::optional<double>(std::stod(fields[7]))});
  }
  return rows;
}

CometRecord comet12P() { return findMpcComet(testing::readFile(kElements), "12P").comet; }

std::vector<std::string> texts(const Document& doc) {
  std::vector<std::string> out;
  for (const Element& e : doc.elements) {
    if (e.name == "text" || e.name == "title") out.push_back(e.text);
  }
  return out;
}

bool contains(const std::vector<std::string>& all, const std::string& text) {
  return std::find(all.begin(), all.end(), text) != all.end();
}

// The y of each vertex a linear function of the value, as the two ends set it.
void expectLinear(const std::vector<std::pair<double, double>>& v, const std::vector<double>& values) {
  ASSERT_EQ(v.size(), values.size());
  ASSERT_GT(std::fabs(values.back() - values.front()), 1.0);
  const double slope = (v.back().second - v.front().second) / (values.back() - values.front());
  for (std::size_t i = 0; i < v.size(); ++i) {
    EXPECT_NEAR(v[i].second, v.front().second + slope * (values[i] - values.front()), 0.5) << i;
    if (i > 0) {
      EXPECT_GT(v[i].first, v[i - 1].first) << i;
    }
  }
}

TEST(TablePictures, ChartAndGraphFromTheTableRows) {
  const CometRecord comet = comet12P();
  struct Case {
    std::vector<std::string> words;  // besides the dates and the pictures
    std::vector<std::string> chartWords;  // of these, the chart's alone
    std::optional<double> starMag, dsoMag;  // the limits asked for
    double fieldDeg;  // 0: fitted
  };
  const Case cases[] = {
      {{}, {}, std::nullopt, std::nullopt, 0},
      {{"--classic"}, {}, std::nullopt, std::nullopt, 0},
      {{"--field", "40", "--chart-mag=5"}, {"--field", "40", "--chart-mag=5"}, 5.0, std::nullopt, 40},
      {{"--field=3", "--chart-mag", "11", "--dso-mag", "13", "--fov", "40x30", "--view", "mirrored"},
       {"--field=3", "--chart-mag", "11", "--dso-mag", "13", "--fov", "40x30", "--view", "mirrored"}, 11.0, 13.0, 3},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"--from", "2024-02-01", "--to", "2024-05-01", "--csv",
                                      "--chart", "c.svg", "--plot", "p.svg"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    SCOPED_TRACE(words.back());
    const TableRun run = runTable(words, comet);
    const std::vector<CsvRow> rows = csvRows(run.table);
    ASSERT_EQ(rows.size(), 91u);

    // The table is the one written without pictures.
    std::vector<std::string> plain(words.begin(), words.begin() + 5);
    for (const std::string& w : c.words) {
      if (std::find(c.chartWords.begin(), c.chartWords.end(), w) == c.chartWords.end()) plain.push_back(w);
    }
    EXPECT_EQ(runTable(plain, comet).table, run.table);

    const Document chart = parse(run.pictures.chart);
    ASSERT_TRUE(chart.wellFormed) << chart.error;
    EXPECT_LT(run.pictures.chart.size(), 1'500'000u);
    std::vector<TrackPoint> track;
    for (const CsvRow& r : rows) track.push_back({r.raDeg * kDeg, r.decDeg * kDeg, r.date, r.m1});
    expectStarsInPlace(chart, c.starMag);
    expectDsosInPlace(chart, c.dsoMag);
    if (c.words.size() > 6) {
      expectFovInPlace(chart, 40, 30);
      EXPECT_EQ(chart.elements.front().attributes.at("data-view"), "mirrored");
    }
    expectTrackInPlace(chart, track);
    expectLabelsApart(chart);
    const auto marks = chart.withClass("track-mark");
    ASSERT_FALSE(marks.empty());
    if (c.fieldDeg > 0) {
      EXPECT_NEAR(hooks(chart).fieldDeg(), c.fieldDeg, 1e-6);  // the track runs out of the frame
    } else {
      EXPECT_EQ(marks.front().attributes.at("data-date"), "2024-02-01T00:00");
      EXPECT_EQ(marks.back().attributes.at("data-date"), "2024-05-01T00:00");
    }
    const std::vector<std::string> chartTexts = texts(chart);
    EXPECT_TRUE(contains(chartTexts, "12P/Pons-Brooks"));
    EXPECT_TRUE(contains(chartTexts, "2024-02-01 00:00 to 2024-05-01 00:00 TT, every 1 day, 91 rows"));
    EXPECT_TRUE(contains(chartTexts, "elements of J2000.0 from " + kElements +
                                         ", reference MPEC 2024-R10, epoch 20240907"));

    const Document graph = parse(run.pictures.plot);
    ASSERT_TRUE(graph.wellFormed) << graph.error;
    const auto m1 = graph.withClass("m1");
    const auto elongation = graph.withClass("elongation");
    ASSERT_EQ(m1.size(), 1u);
    ASSERT_EQ(elongation.size(), 1u);
    std::vector<double> magnitudes, elongations;
    for (const CsvRow& r : rows) {
      magnitudes.push_back(r.m1.value_or(NAN));
      elongations.push_back(r.elongationDeg);
    }
    expectLinear(vertices(m1[0]), magnitudes);
    expectLinear(vertices(elongation[0]), elongations);
    EXPECT_LT(vertices(m1[0]).back().second, vertices(m1[0]).front().second);  // brighter up
    EXPECT_TRUE(contains(texts(graph), "12P/Pons-Brooks"));
  }
}

// A year of 12P loops over more than half the sky: the chart is centred on
// the track's middle (by its length on the sky), not on the empty side of
// the loop, and shows the weeks around it.
TEST(TablePictures, TrackLongerThanTheWidestField) {
  const TableRun run = runTable({"--from", "2023-09-01", "--to", "2024-08-31", "--csv", "--chart", "c.svg"}, comet12P());
  const Document doc = parse(run.pictures.chart);
  ASSERT_TRUE(doc.wellFormed) << doc.error;
  expectStarsInPlace(doc);
  const auto marks = doc.withClass("track-mark");
  EXPECT_GE(marks.size(), 10u);
  // The centre lies on the track.
  const Element& root = doc.elements.front();
  double nearest = 180.0;
  for (const CsvRow& row : csvRows(run.table)) {
    nearest = std::min(nearest, eraSeps(root.number("data-ra0-deg") * ERFA_DD2R,
                                        root.number("data-dec0-deg") * ERFA_DD2R, row.raDeg * ERFA_DD2R,
                                        row.decDeg * ERFA_DD2R) * ERFA_DR2D);
  }
  EXPECT_LT(nearest, 2.0);
}

// With a site the graph has the best altitude of each night: the comet's
// highest within the night's observing windows (10 degrees up, the Sun 12
// degrees down), as a scan of the table's own altitudes every 30 s finds it.
TEST(TablePictures, BestAltitudeOfEachNight) {
  const CometRecord comet = comet12P();
  const std::string site = "48.21N,16.37E,200";
  const TableRun run = runTable({"--site", site, "--from", "2024-02-01T00:00Z", "--to", "2024-04-20T00:00Z", "--csv",
                                 "--plot", "p.svg"}, comet);
  const TableRun scan = runTable({"--site", site, "--from", "2024-01-31T12:00Z", "--to", "2024-04-20T12:00Z",
                                  "--step", "30s", "--csv"}, comet);
  // The night of a UT instant: the date whose local mean noon is last before it.
  const double eastTurns = 16.37 / 360.0;
  const auto nightOf = [&](double days) { return std::floor(days - 0.5 + eastTurns); };
  std::map<double, double> best;  // by night
  std::istringstream lines(scan.table);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::vector<std::string> f;
    std::istringstream record(line);
    for (std::string field; std::getline(record, field, ',');) f.push_back(field);
    const double days = std::stod(f[1]) - 2451544.5 - 69.2 / 86400;  // jd_tt to UT days
    if (f[10].empty() || std::stod(f[10]) < 10.0 || std::stod(f[13]) > -12.0) continue;
    double& highest = best.try_emplace(nightOf(days), -90.0).first->second;
    highest = std::max(highest, std::stod(f[10]));
  }
  const Document graph = parse(run.pictures.plot);
  ASSERT_TRUE(graph.wellFormed) << graph.error;
  const auto altitude = graph.withClass("altitude");
  ASSERT_EQ(altitude.size(), 1u);
  const std::vector<std::pair<double, double>> v = vertices(altitude[0]);
  std::vector<double> expected;
  for (double day = 0; day < 80; ++day) {
    const auto found = best.find(nightOf(8797.0 + day));  // 2024-02-01 onwards
    if (found != best.end()) expected.push_back(found->second);
  }
  ASSERT_EQ(v.size(), expected.size());
  ASSERT_GT(expected.size(), 20u);
  const double pxPerDeg = (v.back().second - v.front().second) / (expected.back() - expected.front());
  for (std::size_t i = 0; i < v.size(); ++i) {
    EXPECT_NEAR((v[i].second - v.front().second) / pxPerDeg + expected.front(), expected[i], 0.25) << i;
  }
}

TEST(TablePictures, OnlyWhatIsAsked) {
  const CometRecord comet = comet12P();
  const TableRun none = runTable({"--from", "2024-02-01", "--to", "2024-02-05"}, comet);
  EXPECT_TRUE(none.pictures.chart.empty());
  EXPECT_TRUE(none.pictures.plot.empty());
  const TableRun plot = runTable({"--from", "2024-02-01", "--to", "2024-02-05", "--plot", "p.svg"}, comet);
  EXPECT_TRUE(plot.pictures.chart.empty());
  EXPECT_TRUE(parse(plot.pictures.plot).wellFormed);
  EXPECT_EQ(plot.table, none.table);
}

// The name and the reference come from a downloaded file.
TEST(TablePictures, NamesFromTheFileAreEscaped) {
  CometRecord comet = comet12P();
  comet.name = "C/2099 Q1 (Smith & <Jones> \"x\")";
  comet.reference = "MPEC <b>&amp;\"";
  const TableRun run =
      runTable({"--from", "2024-02-01", "--to", "2024-02-10", "--chart", "c.svg", "--plot", "p.svg"}, comet);
  for (const std::string* svg : {&run.pictures.chart, &run.pictures.plot}) {
    EXPECT_EQ(svg->find("<Jones>"), std::string::npos);
    EXPECT_EQ(svg->find("<b>"), std::string::npos);
    const Document doc = parse(*svg);
    ASSERT_TRUE(doc.wellFormed) << doc.error;
    const std::vector<std::string> all = texts(doc);
    EXPECT_TRUE(contains(all, comet.name));
    bool reference = false;
    for (const std::string& t : all) reference |= t.find("reference MPEC <b>&amp;\", epoch 20240907") != std::string::npos;
    EXPECT_TRUE(reference);
  }
}

}  // namespace
}  // namespace cometpos
