// The light curve of --fit --plot read back as XML: every estimate drawn
// where the root's axes put its reduced magnitude and log10 r (from the
// residuals' rows), in the mark of its status, and the laws as lines.
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "catalog/mpc_query.h"
#include "tests/chart/svg_document.h"
#include "tests/test_files.h"

namespace cometpos {
namespace {

// COMETPOS_TEST_DATA must be a string literal set by the build; the path is joined at run time, so
// the name is relative to its observations folder.
std::string dataFile(const char* name) {
  return testing::readFile(std::string(COMETPOS_TEST_DATA) + "/observations/" + name);
}

// The residuals' rows by line: log10 r and the reduced magnitude, and the status.
struct Row {
  // logR is derived here from the row's r, while reduced is taken as printed and so carries the
  // row's rounding.
  double logR, reduced;
  std::string status;
};
// Keyed by the first cell as text, the same text a circle carries in data-line, so the two outputs
// join without parsing numbers. A repeated key would keep only its last row. Cells are split at
// every comma, with no handling of quotes.
std::map<std::string, Row> residualRows(const std::string& csv) {
  std::map<std::string, Row> rows;
  std::istringstream in(csv);
  std::string line;
  // The header goes first; its column names would make std::stod throw.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    // Cuts a CRLF ending, which would otherwise stay on the last cell; without a '\r', find gives
    // npos and the whole line is kept.
    std::stringstream fields(line.substr(0, line.find('\r')));
    for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
    // Cell 10 is read below, so eleven are needed, and std::stod throws on an empty cell. An
    // estimate skipped here but drawn in the picture fails the row lookup in the test.
    if (cells.size() < 11 || cells[6].empty() || cells[7].empty()) continue;
    rows[cells[0]] = {std::log10(std::stod(cells[6])), std::stod(cells[7]), cells[10]};
  }
  return rows;
}

// Runs the same fit twice, once for the picture and once for the residuals' rows, and checks the
// first against the second.
TEST(LightCurveTest, EstimatesWhereTheAxesPutThemAndTheLaws) {
  const CometRecord comet = findMpcComet(dataFile("hale-bopp-elements.txt"), "Hale-Bopp").comet;
  const icq::File observations = icq::readRecords(dataFile("hale-bopp-icq.txt"));
  FitCommand command;
  command.observationsFile = "hale-bopp-icq.txt";
  command.fit.splitAtPerihelion = true;
  command.plotFile = "lc.svg";
  Channel out;
  std::string picture;
  ASSERT_TRUE(writeFit(out, command, comet, "e.txt", observations, &picture));
  // The command is reused so that the fit's options, the split included, are the same in both
  // runs; otherwise the statuses could disagree.
  command.residuals = true;
  command.plotFile.clear();
  Channel rowsOut;
  ASSERT_TRUE(writeFit(rowsOut, command, comet, "e.txt", observations, nullptr));
  const std::map<std::string, Row> rows = residualRows(rowsOut.pending);

  const svg_checks::Document doc = svg_checks::parse(picture);
  ASSERT_TRUE(doc.wellFormed) << doc.error;
  const svg_checks::Element& root = doc.elements.front();
  EXPECT_EQ(root.attributes.at("data-x-axis"), "log10_r");
  // x0 and x1 are the axis values at left and right, y0 and y1 those at bottom and top, the last
  // four being pixels.
  const double x0 = root.number("data-x0"), x1 = root.number("data-x1"), y0 = root.number("data-y0"),
               y1 = root.number("data-y1"), left = root.number("data-left"), right = root.number("data-right"),
               top = root.number("data-top"), bottom = root.number("data-bottom");
  std::map<std::string, int> statuses;
  for (const svg_checks::Element& circle : doc.withClass("obs")) {
    const std::string line = circle.attributes.at("data-line"), status = circle.attributes.at("data-status");
    ++statuses[status];
    const auto row = rows.find(line);
    // Stops before the end iterator would be dereferenced.
    ASSERT_NE(row, rows.end()) << line;
    EXPECT_EQ(row->second.status, status) << line;
    EXPECT_NEAR(circle.number("cx"), left + (row->second.logR - x0) / (x1 - x0) * (right - left), 0.1) << line;
    // SVG's y grows downward, so the height is taken off bottom. The formula holds for an axis
    // running either way: with y0 = 10 and y1 = 0, a magnitude of 4 lies (4 - 10) / (0 - 10) = 0.6
    // of the way up.
    EXPECT_NEAR(circle.number("cy"), bottom - (row->second.reduced - y0) / (y1 - y0) * (bottom - top), 0.1) << line;  // 0.05 px of the coordinate, 0.0005 mag of the row
  }
  EXPECT_EQ(statuses["used"], 1967);  // 1400 and 567, the two segments' used estimates
  EXPECT_EQ(statuses["rejected"], 17);
  // The lookups above create their keys even when absent, so a size of 2 means that no third
  // status was drawn.
  EXPECT_EQ(statuses.size(), 2u);     // no upper limit among Hale-Bopp's visual estimates
  int fitted = 0, file = 0;
  for (const svg_checks::Element& law : doc.withClass("law")) {
    const std::string source = law.attributes.at("data-source");
    fitted += source == "fit";
    file += source == "file";
    for (const auto& [x, y] : svg_checks::vertices(law)) {
      EXPECT_GE(x, left - 0.1);
      EXPECT_LE(x, right + 0.1);
    }
    if (source == "file") {
      EXPECT_EQ(law.number("data-h"), -2.0);
      EXPECT_EQ(law.number("data-n"), 4.0);
    }
  }
  // One fitted law for each side of perihelion, as splitAtPerihelion asks.
  EXPECT_EQ(fitted, 2);
  EXPECT_EQ(file, 1);
}

TEST(LightCurveTest, AgainstTheDate) {
  const CometRecord comet = findMpcComet(dataFile("neowise-elements.txt"), "NEOWISE").comet;
  const icq::File observations = icq::readRecords(dataFile("neowise-cobs.txt"));
  FitCommand command;
  command.plotFile = "lc.svg";
  command.plotTime = true;
  Channel out;
  std::string picture;
  ASSERT_TRUE(writeFit(out, command, comet, "e.txt", observations, &picture));
  const svg_checks::Document doc = svg_checks::parse(picture);
  ASSERT_TRUE(doc.wellFormed) << doc.error;
  EXPECT_EQ(doc.elements.front().attributes.at("data-x-axis"), "date_ut_days");
  // The visual estimates' dates, 2020-04-11 to 07-10 (the earlier records are CCD's).
  EXPECT_LE(doc.elements.front().number("data-x0"), 7406.0);
  // Days run from 2000 January 1: 2020-01-01 is 7305, so April 11 is 7305 + 101 = 7406 and July 10
  // is 7305 + 191 = 7496. The axis may reach past these dates but not cut them off.
  EXPECT_GE(doc.elements.front().number("data-x1"), 7496.0);
  std::map<std::string, int> statuses;
  for (const svg_checks::Element& circle : doc.withClass("obs")) ++statuses[circle.attributes.at("data-status")];
  EXPECT_GT(statuses["used"], 100);
  EXPECT_GT(statuses["not-seen"], 0);
}

// A table's brightness graph with --observations: the estimates of its dates
// drawn, each once, with its line and status.
TEST(LightCurveTest, TheTablesGraphShowsTheEstimatesOfItsDates) {
  const CometRecord comet = findMpcComet(dataFile("hale-bopp-elements.txt"), "Hale-Bopp").comet;
  const icq::File observations = icq::readRecords(dataFile("hale-bopp-icq.txt"));
  TableCommand command;
  command.range = {TableDays(-1096.0), TableDays(-943.0), 1.0};  // 1997-01-01 to 1997-06-02, TT
  command.pictures.plotFile = "graph.svg";
  command.pictures.observations = graphObservations(comet, observations, FitMethods::visual, {});
  std::size_t within = 0;
  for (const GraphObservation& o : command.pictures.observations) {
    // Counts both end dates as inside; the picture must use the same limits for the sizes to agree
    // below.
    within += ttDaysOf(o.at) >= TtDays(command.range.from.days) && ttDaysOf(o.at) <= TtDays(command.range.to.days);
  }
  // The same total as the first test's 1967 + 17, though the split there rejects a different
  // number.
  EXPECT_EQ(command.pictures.observations.size(), 1984u);  // 1976 used and 8 rejected
  Channel out;
  TablePictures pictures;
  ASSERT_TRUE(writeTable(out, command, comet, "e.txt", std::nullopt, pictures));
  const svg_checks::Document doc = svg_checks::parse(pictures.plot);
  ASSERT_TRUE(doc.wellFormed) << doc.error;
  const std::vector<svg_checks::Element> drawn = doc.withClass("obs");
  EXPECT_EQ(drawn.size(), within);
  // Keeps the comparison above from passing on an empty or nearly empty graph.
  EXPECT_GT(within, 500u);
  std::set<std::string> lines;
  for (const svg_checks::Element& circle : drawn) {
    // insert gives false in second for a line already in the set, so an estimate drawn twice fails
    // here.
    EXPECT_TRUE(lines.insert(circle.attributes.at("data-line")).second);
    EXPECT_TRUE(circle.attributes.at("data-status") == "used" || circle.attributes.at("data-status") == "rejected");
  }
}

}  // namespace
}  // namespace cometpos
