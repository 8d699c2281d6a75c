// The table command in memory, from its command line to its text: the
// precise table by default (perturbed; two-body with --two-body), the
// classic one with --classic, byte for byte as the committed transcripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/commands.h"
#include "app/progress_line.h"
#include "catalog/mpc_query.h"
#include "tests/test_files.h"

namespace cometpos {
namespace {

TEST(TableCommand, CommandLineToTranscript) {
  const std::string file = COMETPOS_TEST_DATA "/CometEls_sample.txt";
  const CometRecord comet = findMpcComet(testing::readFile(file), "12P").comet;
  const std::string codes = COMETPOS_TEST_DATA "/../observer/data/ObsCodes-head.html";
  struct Case {
    std::vector<std::string> words;  // after the comet and its file
    const char* transcript;
    const char* siteDefault = nullptr;  // COMETPOS_SITE
    bool seenFromASite = false;
  };
  const Case cases[] = {
      {{"--from", "2024-04-01", "--to", "2024-04-30", "--step", "5"}, "table_12P_perturbed.txt"},
      {{"--from=2024-04-21", "--to=2024-04-22", "--step=0.25", "--csv"}, "table_12P_perturbed.csv"},
      {{"--from", "2024-04-01", "--to", "2024-04-30", "--step", "5", "--two-body"}, "table_12P_precise.txt"},
      {{"--from=2024-04-21", "--to=2024-04-22", "--step=0.25", "--csv", "--tw"}, "table_12P_precise.csv"},
      {{"--classic", "--from", "2024-04-01", "--to", "2024-04-30", "--step", "5"}, "table_12P.txt"},
      {{"--from", "2024-04-21", "--to", "2024-04-22", "--step", "0.25", "--csv", "--clas"}, "table_12P.csv"},
      // The environment's site is the classic table's business no more than --site is.
      {{"--classic", "--from", "2024-04-01", "--to", "2024-04-30", "--step", "5"}, "table_12P.txt", "568"},
      {{"--site", "48.21N,16.37E,200", "--from", "2024-04-01T18:00Z", "--to", "2024-04-03T18:00Z", "--step", "0.25", "--two-body"},
       "table_12P_site.txt", nullptr, true},
      {{"--from", "2024-04-01T18:00", "--to", "2024-04-03T18:00:00", "--step", "0.25", "--two-body"},
       "table_12P_site.txt", " 48.21n , 16.37e , 200 ", true},
      {{"--site=48.21,16.37,200", "--from", "2024-04-01T18:00Z", "--to", "2024-04-03T18:00Z", "--step", "0.25", "--two-body"},
       "table_12P_site.txt", "not a site", true},
      {{"--site", "000", "--obscodes", codes, "--from", "2024-04-21T17:30:00Z", "--to", "2024-04-22", "--step",
        "0.125", "--csv", "--two-body"},
       "table_12P_site.csv", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transcript);
    std::vector<std::string> words = {"cometpos", "--comet", "12P", "--elements", "tests/data/CometEls_sample.txt"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const Command command = parseArguments(static_cast<int>(words.size()), argv.data(), ClockReading{}, c.siteDefault);
    const auto* table = std::get_if<TableCommand>(&command);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->site.has_value(), c.seenFromASite);
    std::optional<Site> site;
    if (table->site) {
      std::ostringstream diagnostics;
      int status = -1;
      site = resolveSite(*table->site, diagnostics, status);
      ASSERT_TRUE(site) << diagnostics.str();
      EXPECT_EQ(status, 0);
    }
    Channel out;
    ASSERT_TRUE(writeTable(out, *table, comet, table->comet.elementsFile, site));
    EXPECT_EQ(out.pending, testing::readFile(COMETPOS_TEST_DATA "/" + std::string(c.transcript)));
  }
}

// The CSV records of a table command run in memory, split into fields.
std::vector<std::vector<std::string>> tableRecords(std::vector<std::string> words) {
  words.insert(words.begin(), {"cometpos", "--comet", "12P", "--elements", "tests/data/CometEls_sample.txt"});
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const Command command = parseArguments(static_cast<int>(words.size()), argv.data(), ClockReading{});
  const auto* table = std::get_if<TableCommand>(&command);
  EXPECT_TRUE(table && table->site);
  if (!table || !table->site) return {};
  std::ostringstream diagnostics;
  int status = -1;
  const std::optional<Site> site = resolveSite(*table->site, diagnostics, status);
  EXPECT_TRUE(site) << diagnostics.str();
  const CometRecord comet =
      findMpcComet(testing::readFile(COMETPOS_TEST_DATA "/CometEls_sample.txt"), "12P").comet;
  Channel out;
  EXPECT_TRUE(writeTable(out, *table, comet, table->comet.elementsFile, site));
  std::vector<std::vector<std::string>> records;
  std::istringstream lines(out.pending);
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::istringstream record(line);
    for (std::string field; std::getline(record, field, ',');) fields.push_back(field);
    if (line.back() == ',') fields.emplace_back();
    records.push_back(fields);
  }
  return records;
}

// --visible keeps the rows where the comet stands at --min-alt or higher
// while the Sun is at --sun-below or lower, and those rows only.
TEST(TableCommand, VisibleRowsOnly) {
  const std::vector<std::string> dates = {"--site", "48.21N,16.37E,200", "--from", "2024-04-01T00:00Z",
                                          "--to", "2024-04-05T00:00Z", "--step", "10m", "--csv"};
  const auto all = tableRecords(dates);
  std::vector<std::string> visibleWords = dates;
  visibleWords.insert(visibleWords.end(), {"--visible", "--min-alt", "5", "--sun-below", "-6"});
  const auto visible = tableRecords(visibleWords);
  std::size_t expected = 0;
  for (const auto& f : all) {
    ASSERT_EQ(f.size(), 18u);
    if (!f[10].empty() && std::stod(f[10]) >= 5.0 && std::stod(f[13]) <= -6.0) ++expected;
  }
  EXPECT_GT(expected, 10u);
  EXPECT_LT(expected, all.size() / 4);
  EXPECT_EQ(visible.size(), expected);
  for (const auto& f : visible) {
    EXPECT_GE(std::stod(f[10]), 5.0) << f[0];
    EXPECT_LE(std::stod(f[13]), -6.0) << f[0];
  }
}

// The Moon's columns over a lunation: its lit fraction from new to full and
// back, its altitude below and above the horizon, its distance from the
// comet an angle.
TEST(TableCommand, TheMoonOverALunation) {
  const auto rows = tableRecords({"--site", "000", "--obscodes", COMETPOS_TEST_DATA "/../observer/data/ObsCodes-head.html",
                                  "--from", "2024-04-01", "--to", "2024-05-01", "--step", "3h", "--csv"});
  ASSERT_FALSE(rows.empty());
  double lowest = 90, highest = -90, darkest = 1, brightest = 0;
  for (const auto& f : rows) {
    ASSERT_EQ(f.size(), 18u);
    const double altitude = std::stod(f[14]), separation = std::stod(f[15]), lit = std::stod(f[16]);
    lowest = std::min(lowest, altitude), highest = std::max(highest, altitude);
    darkest = std::min(darkest, lit), brightest = std::max(brightest, lit);
    EXPECT_GE(separation, 0.0);
    EXPECT_LE(separation, 180.0);
  }
  EXPECT_LT(darkest, 0.01);   // new Moon 2024-04-08
  EXPECT_GT(brightest, 0.99); // full Moon 2024-04-23
  EXPECT_LT(lowest, -30.0);
  EXPECT_GT(highest, 30.0);
}

// A site's code that cannot be had: the status and the one line that says why.
TEST(TableCommand, SiteCodesThatCannotBeHad) {
  const std::string list = COMETPOS_TEST_DATA "/../observer/data/ObsCodes-head.html";
  struct Case {
    const char* code;
    std::string file;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"Z99", list, 2, "cometpos: --site Z99: observatory code \"Z99\" is not in the list (" },
      {"000", list + ".missing", 1, "cometpos: cannot read "},
      {"000", COMETPOS_TEST_DATA "/CometEls_sample.txt", 1, "cometpos: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    SiteRequest request{ObservatoryCode{c.code}, "--site", c.file};
    std::ostringstream diagnostics;
    int status = 0;
    EXPECT_FALSE(resolveSite(request, diagnostics, status));
    EXPECT_EQ(status, c.status);
    const std::string said = diagnostics.str();
    EXPECT_EQ(said.rfind(c.message, 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
}

// The night of a comet and the night's list, from the command line, at a
// site given as data.
TEST(NightCommand, CometAndListFromTheCommandLine) {
  const std::string file = COMETPOS_TEST_DATA "/CometEls_sample.txt";
  const std::string text = testing::readFile(file);
  Site site;  // 35° N, 106.6° W
  site.latitudeRad = 35.0 * 3.14159265358979323846 / 180.0;
  site.longitudeEastRad = -106.6 * 3.14159265358979323846 / 180.0;
  site.heightM = 1600.0;
  const auto parse = [](std::vector<std::string> words) {
    words.insert(words.begin(), "cometpos");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return parseArguments(static_cast<int>(words.size()), argv.data(), ClockReading{});
  };
  const Command comet = parse({"--night", "2024-10-14", "--comet", "C/2023 A3", "--csv", "--site", "35,-106.6,1600"});
  ASSERT_TRUE(std::holds_alternative<NightCommand>(comet));
  Channel out;
  ASSERT_TRUE(writeCometNight(out, std::get<NightCommand>(comet), site, findMpcComet(text, "C/2023 A3").comet));
  EXPECT_EQ(out.pending.rfind("event,time_ut,alt_deg,az_deg,elongation_deg,m1,moon_alt_deg,moon_illum,moon_sep_deg\r\n", 0),
            0u);
  // Tsuchinshan-ATLAS low in the west after sunset, two days after its
  // closest approach: a short evening window.
  for (const char* event : {"\nsunset,2024-10-15T00:3", "\nwindow_start,", "\nbest,", "\nwindow_end,"}) {
    EXPECT_NE(out.pending.find(event), std::string::npos) << event << "\n" << out.pending;
  }
  const Command list = parse({"--night", "2024-10-14", "--elements", file, "--site", "35,-106.6,1600"});
  ASSERT_TRUE(std::holds_alternative<NightCommand>(list));
  Channel listed;
  ASSERT_TRUE(writeNightList(listed, std::get<NightCommand>(list), site, readMpcFile(text)));
  EXPECT_NE(listed.pending.find("\nC/2023 A3 (Tsuchinshan-ATLAS)"), std::string::npos) << listed.pending;
  // Every comet of the sample has a magnitude: no closing line counts none.
  EXPECT_EQ(listed.pending.find("left out"), std::string::npos) << listed.pending;

  // Three nights: a record each, the first before the comet's evening
  // window opened; the list of the nights.
  const Command nights =
      parse({"--night", "2024-10-13", "--for", "3", "--comet", "C/2023 A3", "--csv", "--site", "35,-106.6,1600"});
  ASSERT_TRUE(std::holds_alternative<NightCommand>(nights));
  Channel records;
  const CometRecord tsuchinshan = findMpcComet(text, "C/2023 A3").comet;
  ASSERT_TRUE(writeNight(records, std::get<NightCommand>(nights), site, &tsuchinshan, {}, nullptr));
  std::istringstream lines(records.pending);
  std::vector<std::string> got;
  for (std::string l; std::getline(lines, l);) got.push_back(l.substr(0, l.find(',', 11)));
  EXPECT_EQ(got, (std::vector<std::string>{"night,dark_start_ut", "2024-10-13,2024-10-14T01:28Z",
                                           "2024-10-14,2024-10-15T01:27Z", "2024-10-15,2024-10-16T01:26Z"}))
      << records.pending;
  EXPECT_NE(records.pending.find("\n2024-10-13,2024-10-14T01:28Z,2024-10-14T12:17Z,,,"), std::string::npos);
  const Command range = parse({"--night", "2024-10-13", "--for", "3", "--elements", file, "--site", "35,-106.6,1600"});
  ASSERT_TRUE(std::holds_alternative<NightCommand>(range));
  Channel ranged;
  ASSERT_TRUE(writeNightList(ranged, std::get<NightCommand>(range), site, readMpcFile(text)));
  // Its brightest night (4.66 on the 14th) is not its longest window's (4.83 on the 15th).
  EXPECT_NE(ranged.pending.find("\nC/2023 A3 (Tsuchinshan-ATLAS)  4.7  2024-10-14  2024-10-14   2024-10-15       2  "
                                "2024-10-15   36"),
            std::string::npos)
      << ranged.pending;

  // The month's list against the comet's own nightly records of the same
  // nights: its brightest m1 and that night, the longest window's night and
  // m1, the most minutes without the Moon.
  const auto cells = [](const std::string& line) {
    std::vector<std::string> split;
    std::stringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) split.push_back(cell);
    return split;
  };
  std::vector<std::vector<std::string>> nightly;
  std::istringstream recordLines(records.pending);
  for (std::string l; std::getline(recordLines, l);) {
    const std::vector<std::string> c = cells(l.substr(0, l.size() - 1));
    if (c.size() == 15 && c[0] != "night" && !c[10].empty()) nightly.push_back(c);
  }
  ASSERT_EQ(nightly.size(), 2u) << records.pending;
  const auto brightest = std::min_element(nightly.begin(), nightly.end(), [](const auto& a, const auto& b) {
    return std::stod(a[10]) < std::stod(b[10]);
  });
  const auto longest = std::max_element(nightly.begin(), nightly.end(), [](const auto& a, const auto& b) {
    return std::stod(a[5]) < std::stod(b[5]);
  });
  ASSERT_NE(brightest, longest);  // the case the list used to get wrong
  double moonless = 0.0;
  for (const auto& c : nightly) moonless = std::max(moonless, std::stod(c[14]));
  const Command rangeCsv =
      parse({"--night", "2024-10-13", "--for", "3", "--elements", file, "--site", "35,-106.6,1600", "--csv"});
  Channel csv;
  ASSERT_TRUE(writeNightList(csv, std::get<NightCommand>(rangeCsv), site, readMpcFile(text)));
  std::istringstream csvLines(csv.pending);
  std::string heading, row;
  ASSERT_TRUE(std::getline(csvLines, heading) && std::getline(csvLines, row));
  EXPECT_EQ(heading, "name,brightest_m1,brightest_night,first_night,last_night,nights,best_night,window_start_ut,"
                     "window_end_ut,window_min,best_ut,best_m1,alt_deg,moonless_min,constellation\r");
  const std::vector<std::string> entry = cells(row.substr(0, row.size() - 1));
  ASSERT_EQ(entry.size(), 15u) << row;
  EXPECT_EQ(entry[0], "C/2023 A3 (Tsuchinshan-ATLAS)");
  EXPECT_EQ(entry[1], (*brightest)[10]);
  EXPECT_EQ(entry[2], (*brightest)[0]);
  EXPECT_EQ(entry[6], (*longest)[0]);
  EXPECT_EQ(entry[9], (*longest)[5]);
  EXPECT_EQ(entry[11], (*longest)[10]);
  EXPECT_NEAR(std::stod(entry[13]), moonless, 0.05);
}

// The progress line: nothing before its quiet time nor without a terminal;
// then "\r" and the line, a shorter line padded over a longer one, the wipe
// held for the channel that shares the terminal and written at the end.
TEST(ProgressLine, DrawnInPlaceAfterItsQuietTimeAndWiped) {
  std::ostringstream terminal;
  {
    ProgressLine quiet(&terminal, "comets", std::chrono::hours(1));
    quiet.progress()(1, 4);
    EXPECT_FALSE(ProgressLine(nullptr, "rows").progress());
    EXPECT_EQ(ProgressLine(nullptr, "rows").wipedFirst(), nullptr);
  }
  EXPECT_EQ(terminal.str(), "");
  const std::string longer = "cometpos: 99% done (999 of 1000 comets)", shorter = "cometpos: 0% done (3 of 4000 comets)";
  std::string wipe(longer.size() + 2, ' ');
  wipe.front() = wipe.back() = '\r';
  {
    ProgressLine line(&terminal, "comets", std::chrono::seconds(0), std::chrono::seconds(0));
    const Progress progress = line.progress();
    progress(999, 1000);
    progress(3, 4000);
    ASSERT_NE(line.wipedFirst(), nullptr);
    EXPECT_EQ(line.wipedFirst()->pending, wipe);
    const std::string padding(longer.size() - shorter.size(), ' ');
    EXPECT_EQ(terminal.str(), '\r' + longer + '\r' + shorter + padding + '\r' + shorter);
    terminal.str("");
  }
  EXPECT_EQ(terminal.str(), wipe);
  EXPECT_EQ(ProgressLine::text(5, 5, ""), "cometpos: 100% done");
}

}  // namespace
}  // namespace cometpos
