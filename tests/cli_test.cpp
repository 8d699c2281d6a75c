// The command line: the options' names and abbreviations, which commands
// take which options and the message each refusal gets, steps with their
// units, dates read against a clock read only when a date names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <map>
#include <sstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/options.h"
#include "cli/step_text.h"

namespace cometpos {
namespace {

TEST(StepText, NumbersWithUnits) {
  struct Case {
    const char* text;
    std::optional<double> days;
  };
  const Case cases[] = {
      {"1", 1.0}, {"0.25", 0.25}, {"2d", 2.0}, {"1h", 1.0 / 24}, {"1.5h", 1.5 / 24},
      {"10m", 10.0 / 1440}, {"30s", 30.0 / 86400}, {"1e1m", 10.0 / 1440},
      {"", std::nullopt}, {"h", std::nullopt}, {"0h", std::nullopt}, {"-1h", std::nullopt},
      {"1 h", std::nullopt}, {"1H", std::nullopt}, {"1hh", std::nullopt}, {"1x", std::nullopt},
      {"nan", std::nullopt}, {"infs", std::nullopt}, {"1e999", std::nullopt}, {"1e-320s", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseStepText(c.text), c.days) << c.text;
}

// A clock that reads the TT and UT day counts, at the local date.
ClockReading clockAt(double ttDays, std::int64_t localDate, double utDays) {
  return {{{kDayZeroJd, ttDays}, {kDayZeroJd, utDays}}, localDate};
}

// The command line as words after the program's name, and how many times
// it read the clock.
struct Parsed {
  Command command;
  int clockReads = 0;
};

Parsed parseCounting(std::vector<std::string> words, const ClockReading& clock = {}, const char* siteDefault = nullptr) {
  words.insert(words.begin(), "cometpos");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int reads = 0;
  const ClockSource readClock = [&](bool, std::string&) -> std::optional<ClockReading> {
    ++reads;
    return clock;
  };
  Command command = parseArguments(static_cast<int>(words.size()), argv.data(), readClock, siteDefault);
  return {std::move(command), reads};
}

Command parse(std::vector<std::string> words, const ClockReading& clock = {}, const char* siteDefault = nullptr) {
  return parseCounting(std::move(words), clock, siteDefault).command;
}

// The words with more after them.
std::vector<std::string> with(std::vector<std::string> words, const std::vector<std::string>& more) {
  words.insert(words.end(), more.begin(), more.end());
  return words;
}

// The one line of a refused command line; empty for one that is taken.
std::string refusalOf(const Command& command) {
  const auto* usage = std::get_if<UsageError>(&command);
  return usage ? usage->message : "";
}

TEST(Options, TablesOfDatesAsWritten) {
  const ClockReading clock = clockAt(9860.5, 9860, 9860.5);
  const Command now = parse({"--comet", "12P", "--from", "now", "--to", "tomorrow", "--step", "1h"}, clock);
  ASSERT_TRUE(std::holds_alternative<TableCommand>(now));
  const EphemerisRange range = std::get<TableCommand>(now).range;
  EXPECT_EQ(range.from.days, 9860.5);
  EXPECT_EQ(range.to.days, 9861.0);
  EXPECT_EQ(range.step, 1.0 / 24);
  // West of Greenwich late in the evening the local date is a day behind.
  const Command before = parse({"--comet", "12P", "--from", "now", "--to", "today"}, clockAt(9861.2, 9860, 9861.2));
  ASSERT_TRUE(std::holds_alternative<UsageError>(before));
  EXPECT_EQ(std::get<UsageError>(before).message, "--to is before --from");
  const Command today = parse({"--comet", "12P", "--from", "today", "--to", "2026-12-31 20:00:30"}, clock);
  ASSERT_TRUE(std::holds_alternative<TableCommand>(today));
  EXPECT_EQ(std::get<TableCommand>(today).range.from.days, 9860.0);
  EXPECT_EQ(std::get<TableCommand>(today).range.to.days, 9861.0 + (72000.0 + 30) / 86400);

  const Command bad = parse({"--comet", "12P", "--from", "2026-13-01", "--to", "today"});
  ASSERT_TRUE(std::holds_alternative<UsageError>(bad));
  EXPECT_EQ(std::get<UsageError>(bad).message,
            "--from takes a date as YYYY-MM-DD, YYYY-M-D, YYYY-MM-DDTHH:MM, YYYY-MM-DDTHH:MM:SS"
            " (a blank for the T), today, tomorrow or now, not '2026-13-01'");

  const Command given = parse({"--comet", "12P", "--from", "2024-1-1", "--to", "2024-1-2", "--magnitude", "5.5,3"});
  ASSERT_TRUE(std::holds_alternative<TableCommand>(given));
  ASSERT_TRUE(std::get<TableCommand>(given).magnitude);
  EXPECT_EQ(std::get<TableCommand>(given).magnitude->absolute, 5.5f);
  EXPECT_EQ(std::get<TableCommand>(given).magnitude->slope, 3.0f);
  EXPECT_TRUE(std::holds_alternative<HelpCommand>(parse({"-h"})));
}

// With a site the dates are UT: "now" is the clock's UT, a Z may follow a
// date; without one a Z is refused, the dates being TT.
TEST(Options, DatesSeenFromASiteAreUniversalTime) {
  const ClockReading clock = clockAt(9860.5 + 69.184 / 86400, 9860, 9860.5);
  const Command seen = parse({"--comet", "12P", "--site", "568", "--from", "now", "--to", "2026-12-30T18:00Z"}, clock);
  ASSERT_TRUE(std::holds_alternative<TableCommand>(seen));
  EXPECT_EQ(std::get<TableCommand>(seen).range.from.days, 9860.5);
  EXPECT_EQ(std::get<TableCommand>(seen).range.to.days, 9860.75);
  const Command geocentric = parse({"--comet", "12P", "--from", "now", "--to", "tomorrow"}, clock);
  ASSERT_TRUE(std::holds_alternative<TableCommand>(geocentric));
  EXPECT_EQ(std::get<TableCommand>(geocentric).range.from.days, 9860.5 + 69.184 / 86400);
  EXPECT_TRUE(std::holds_alternative<UsageError>(
      parse({"--comet", "12P", "--from", "2026-12-31T12:00Z", "--to", "2026-12-31T18:00Z"}, clock)));
}

// --ut and --tt choose the scale a table's dates are read (and written) in,
// with or without a site; "now" follows the scale, a date ending in Z is UT
// and needs it.
TEST(Options, TheTablesTimeScaleChosen) {
  const ClockReading clock = clockAt(9860.5 + 69.184 / 86400, 9860, 9860.5);  // TT, local date, UT
  struct Case {
    std::vector<std::string> words;
    TimeScale scale;
    double from, to;
  };
  const Case cases[] = {
      {{"--ut", "--from", "now", "--to", "2026-12-30T18:00Z"}, TimeScale::ut1, 9860.5, 9860.75},
      {{"--ut", "--from", "2026-12-30T12:00", "--for", "6h"}, TimeScale::ut1, 9860.5, 9860.75},
      {{"--tt", "--site", "1,2", "--from", "now", "--for", "1d"}, TimeScale::tt, 9860.5 + 69.184 / 86400,
       9861.5 + 69.184 / 86400},
      {{"--tt", "--from", "2026-12-30T12:00", "--for", "6h"}, TimeScale::tt, 9860.5, 9860.75},
      {{"--site", "1,2", "--from", "now", "--for", "6h"}, TimeScale::ut1, 9860.5, 9860.75},
      {{"--from", "2026-12-30T12:00", "--for", "6h"}, TimeScale::tt, 9860.5, 9860.75},
      {{"--classic", "--from", "2026-12-30T12:00", "--for", "6h"}, TimeScale::tt, 9860.5, 9860.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    std::vector<std::string> words = {"--comet", "12P"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    const Command command = parse(words, clock);
    ASSERT_TRUE(std::holds_alternative<TableCommand>(command)) << refusalOf(command);
    const TableCommand& table = std::get<TableCommand>(command);
    EXPECT_EQ(table.range.scale, c.scale);
    EXPECT_NEAR(table.range.from.days, c.from, 1e-9);
    EXPECT_NEAR(table.range.to.days, c.to, 1e-9);
  }
  const struct {
    std::vector<std::string> words;
    std::string message;
  } refused[] = {
      {{"--ut", "--tt"}, "--ut and --tt do not go together"},
      {{"--ut", "--classic"}, "--ut does not go with --classic (its dates are TT)"},
      {{"--tt", "--site", "1,2", "--local-time"}, "--tt does not go with --local-time (local dates follow UT)"},
      {{"--tt", "--site", "1,2", "--to", "2026-12-31T00:00Z"}, "a date ending in Z (UT) does not go with --tt (the dates are TT)"},
      {{"--to", "2026-12-31T00:00Z"},
       "a date ending in Z (UT) needs a site (--site or COMETPOS_SITE) or --ut: without one the dates are TT"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    std::vector<std::string> words = {"--comet", "12P", "--from", "2026-12-30"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    if (std::find(words.begin(), words.end(), "--to") == words.end()) words.insert(words.end(), {"--for", "1d"});
    EXPECT_EQ(refusalOf(parse(words, clock)), c.message);
  }
  EXPECT_EQ(refusalOf(parse({"--night", "2026-12-30", "--site", "1,2", "--ut"})),
            "--ut and --tt go with a table: the night's times are UT, or local with --local-time");
  EXPECT_EQ(refusalOf(parse({"--tt"})),
            "--ut and --tt go with a table (--from and --to): the dialogue's dates are TT");
}

// The chart's and the approaches' settings as read, their defaults, and
// each bad value's message.
TEST(Options, ChartAndApproachSettings) {
  const std::vector<std::string> table = {"--comet", "12P", "--from", "2024-1-1", "--to", "2024-1-2"};
  const auto with = [&table](const std::vector<std::string>& more) {
    std::vector<std::string> words = table;
    words.insert(words.end(), more.begin(), more.end());
    return parse(words);
  };
  const Command plain = with({"--chart", "c.svg"});
  ASSERT_TRUE(std::holds_alternative<TableCommand>(plain));
  const TableCommand& defaults = std::get<TableCommand>(plain);
  EXPECT_FALSE(defaults.pictures.fieldDeg || defaults.pictures.starMag || defaults.pictures.dsoMag ||
               defaults.pictures.fov || defaults.approaches);
  EXPECT_EQ(defaults.pictures.view, ChartView::normal);

  const Command given = with({"--chart", "c.svg", "--field", "0.5", "--chart-mag", "12", "--dso-mag=13.5",
                              "--fov", "42", "--view", "inverted", "--approaches", "--within", "12.5"});
  ASSERT_TRUE(std::holds_alternative<TableCommand>(given)) << refusalOf(given);
  const TableCommand& t = std::get<TableCommand>(given);
  EXPECT_EQ(t.pictures.fieldDeg, 0.5);
  EXPECT_EQ(t.pictures.starMag, 12.0);
  EXPECT_EQ(t.pictures.dsoMag, 13.5);
  ASSERT_TRUE(t.pictures.fov);
  EXPECT_EQ(t.pictures.fov->widthArcmin, 42.0);
  EXPECT_EQ(t.pictures.fov->heightArcmin, 42.0);
  EXPECT_FALSE(t.pictures.fov->rectangle);
  EXPECT_EQ(t.pictures.view, ChartView::inverted);
  ASSERT_TRUE(t.approaches);
  EXPECT_EQ(t.approaches->withinArcmin, 12.5);
  EXPECT_EQ(t.approaches->dsoMag, 13.5);
  EXPECT_EQ(t.approaches->starMag, 6.0);

  const Command rectangle = with({"--chart", "c.svg", "--fov", "60X40", "--view", "mirrored"});
  ASSERT_TRUE(std::holds_alternative<TableCommand>(rectangle));
  const auto& fov = *std::get<TableCommand>(rectangle).pictures.fov;
  EXPECT_TRUE(fov.rectangle);
  EXPECT_EQ(fov.widthArcmin, 60.0);
  EXPECT_EQ(fov.heightArcmin, 40.0);
  EXPECT_EQ(std::get<TableCommand>(rectangle).pictures.view, ChartView::mirrored);
  EXPECT_EQ(fov.positionAngleDeg, 0.0);
  const Command turned = with({"--chart", "c.svg", "--fov", "60x40@-32.5"});
  ASSERT_TRUE(std::holds_alternative<TableCommand>(turned)) << refusalOf(turned);
  EXPECT_EQ(std::get<TableCommand>(turned).pictures.fov->positionAngleDeg, -32.5);
  EXPECT_EQ(std::get<TableCommand>(turned).pictures.fov->heightArcmin, 40.0);
  // The approaches seen from a site take --visible and its settings.
  const Command seen = with({"--approaches", "--site", "1N,2E", "--visible", "--min-alt", "20"});
  ASSERT_TRUE(std::holds_alternative<TableCommand>(seen)) << refusalOf(seen);
  EXPECT_EQ(std::get<TableCommand>(seen).visible->minAltitudeDeg, 20.0);
  const Command approaches = with({"--approaches"});
  ASSERT_TRUE(std::holds_alternative<TableCommand>(approaches));
  EXPECT_EQ(std::get<TableCommand>(approaches).approaches->withinArcmin, 60.0);
  EXPECT_EQ(std::get<TableCommand>(approaches).approaches->dsoMag, 12.0);

  const struct {
    std::vector<std::string> words;
    const char* message;
  } bad[] = {
      {{"--chart", "c.svg", "--field", "0.4"}, "--field takes degrees from 0.5 to 120, not '0.4'"},
      {{"--chart", "c.svg", "--chart-mag", "12.5"},
       "--chart-mag takes a magnitude from -2 to 12 (the catalogue's faintest), not '12.5'"},
      {{"--chart", "c.svg", "--dso-mag", "16"}, "--dso-mag takes a magnitude from -2 to 15, not '16'"},
      {{"--chart", "c.svg", "--fov", "0.5"},
       "--fov takes arc-minutes from 1 to 1800, or WxH (a rectangle), or WxH@PA (turned, -360 to 360 degrees), not '0.5'"},
      {{"--chart", "c.svg", "--fov", "60x"}, "--fov takes arc-minutes from 1 to 1800, or WxH (a rectangle), or WxH@PA (turned, -360 to 360 degrees), not '60x'"},
      {{"--chart", "c.svg", "--fov", "60x40x2"},
       "--fov takes arc-minutes from 1 to 1800, or WxH (a rectangle), or WxH@PA (turned, -360 to 360 degrees), not '60x40x2'"},
      {{"--chart", "c.svg", "--fov", "60@30"},
       "--fov takes arc-minutes from 1 to 1800, or WxH (a rectangle), or WxH@PA (turned, -360 to 360 degrees), not '60@30'"},
      {{"--chart", "c.svg", "--fov", "60x40@361"},
       "--fov takes arc-minutes from 1 to 1800, or WxH (a rectangle), or WxH@PA (turned, -360 to 360 degrees), not '60x40@361'"},
      {{"--chart", "c.svg", "--fov", "60x40@"},
       "--fov takes arc-minutes from 1 to 1800, or WxH (a rectangle), or WxH@PA (turned, -360 to 360 degrees), not '60x40@'"},
      {{"--chart", "c.svg", "--view", "Mirrored"}, "--view takes normal, mirrored or inverted, not 'Mirrored'"},
      {{"--approaches", "--within", "0"}, "--within takes arc-minutes from 0.1 to 600, not '0'"},
      {{"--approaches", "--visible"}, "--visible needs a site (--site or COMETPOS_SITE)"},
      {{"--approaches", "--step", "0.3s"},
       "a table with --approaches may have at most 200000 rows (a longer --step gives fewer: the approaches are"
       " refined to the minute)"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    EXPECT_EQ(refusalOf(with(c.words)), c.message);
  }
}

TEST(Options, TheNight) {
  const Command night =
      parse({"--night", "tomorrow", "--comet", "12P", "--min-alt", "5", "--sun-below=-18", "--local", "--csv",
             "--site", "568"},
            clockAt(9860.5, 9860, 9860.5));
  ASSERT_TRUE(std::holds_alternative<NightCommand>(night));
  const NightCommand& n = std::get<NightCommand>(night);
  EXPECT_EQ(n.date.days, 9861.0);
  EXPECT_EQ(n.comet.name, "12P");
  EXPECT_EQ(n.night.minAltitudeDeg, 5.0);
  EXPECT_EQ(n.night.sunBelowDeg, -18.0);
  EXPECT_TRUE(n.localTime && n.csv);
  EXPECT_EQ(std::get<ObservatoryCode>(n.site.given).code, "568");
  // The site from the environment when --site is not given.
  const std::vector<std::string> words = {"--night", "2024-10-14T22:00", "--brightest", "9.5", "--min-window", "30"};
  const Command list = parse(words, {}, "48.21N,16.37E");
  ASSERT_TRUE(std::holds_alternative<NightCommand>(list));
  EXPECT_EQ(std::get<NightCommand>(list).site.source, "COMETPOS_SITE");
  ASSERT_TRUE(std::holds_alternative<NightCommand>(list));
  EXPECT_EQ(std::get<NightCommand>(list).date.days, 9053.0);
  EXPECT_TRUE(std::get<NightCommand>(list).comet.name.empty());
  EXPECT_EQ(std::get<NightCommand>(list).list.brightestMagnitude, 9.5);
  EXPECT_EQ(std::get<NightCommand>(list).list.minWindowMinutes, 30.0);
  EXPECT_EQ(std::get<NightCommand>(list).night.minAltitudeDeg, 10.0);
  EXPECT_FALSE(std::get<NightCommand>(list).lastDate);

  // Nights one after another: --to a date (its night), or --for whole days;
  // --plot draws the night's picture or the nights'.
  const struct {
    std::vector<std::string> words;
    double last;
  } ranges[] = {
      {{"--night", "2024-10-01", "--to", "2024-10-31"}, 9070.0},
      {{"--night", "2024-10-01", "--to", "2024-10-31T23:30"}, 9070.0},
      {{"--night", "2024-10-01", "--for", "31"}, 9070.0},
      {{"--night", "2024-10-01", "--for=31d", "--plot", "n.svg"}, 9070.0},
      {{"--night", "2024-10-01", "--for", "1"}, 9040.0},
      {{"--night", "2024-10-01", "--for", "48h"}, 9041.0},
      {{"--night", "2024-10-01", "--for", "3660"}, 9040.0 + 3659.0},
  };
  for (const auto& r : ranges) {
    SCOPED_TRACE(testing::PrintToString(r.words));
    std::vector<std::string> line = r.words;
    line.insert(line.end(), {"--comet", "12P", "--site", "568"});
    const Command ranged = parse(line);
    ASSERT_TRUE(std::holds_alternative<NightCommand>(ranged));
    EXPECT_EQ(std::get<NightCommand>(ranged).date.days, 9040.0);
    EXPECT_EQ(std::get<NightCommand>(ranged).lastDate, CivilDay(r.last));
  }
  const Command plotted = parse({"--night", "2024-10-01", "--site", "568", "--plot", "n.svg"});
  ASSERT_TRUE(std::holds_alternative<NightCommand>(plotted));
  EXPECT_EQ(std::get<NightCommand>(plotted).plotFile, "n.svg");

  const struct {
    std::vector<std::string> words;
    const char* message;
  } refused[] = {
      {{"--min-alt", "5", "--comet", "12P"}, "--min-alt goes with --night or with --visible"},
      {{"--comet", "12P", "--from", "2024-1-1", "--to", "2024-1-2", "--local-time"},
       "--local-time needs a site (--site or COMETPOS_SITE): without one the table's dates are TT"},
      {{"--night", "2024-10-14", "--comet", "12P", "--brightest", "9"},
       "--brightest goes with the night's list (--night without --comet)"},
      {{"--night", "2024-10-14", "--min-alt", "high"}, "--min-alt takes degrees from -90 to 90, not 'high'"},
      {{"--night", "2024-10-14", "--sun-below", "-91"}, "--sun-below takes degrees from -90 to 90, not '-91'"},
      {{"--night", "2024-10-14", "--min-window", "-1"}, "--min-window takes minutes from 0 to 1440, not '-1'"},
      {{"--night", "2024-10-14", "--comet", "12P", "--from", "2024-1-1", "--to", "2024-1-2"},
       "--night and a table (--from, --step) do not go together (--night DATE --to DATE: a record a night)"},
      {{"--night", "2024-10-14", "--site", "568", "--to", "2024-10-20", "--for", "3"},
       "--to and --for do not go together (--for takes its place)"},
      {{"--night", "2024-10-14", "--site", "568", "--to", "2024-10-13"}, "--to is before --night"},
      {{"--night", "2024-10-14", "--site", "568", "--to", "2034-10-22"},
       "--night and --to may span at most 3660 nights"},
      {{"--night", "2024-10-14", "--site", "568", "--to", "soon"},
       "--to takes a date as YYYY-MM-DD, YYYY-M-D, YYYY-MM-DDTHH:MM, YYYY-MM-DDTHH:MM:SS (a blank for the T), "
       "today, tomorrow or now, not 'soon'"},
      {{"--night", "2024-10-14", "--site", "568", "--for", "0"},
       "--for takes a positive number with d (days, the default), h, m or s, not '0'"},
      {{"--night", "2024-10-14", "--site", "568", "--for", "36h"},
       "--for with --night takes whole days from 1 to 3660 (31 or 31d), not '36h'"},
      {{"--night", "2024-10-14", "--site", "568", "--for", "3661"},
       "--for with --night takes whole days from 1 to 3660 (31 or 31d), not '3661'"},
      {{"--night", "2024-10-14", "--site", "568", "--for", "12h"},
       "--for with --night takes whole days from 1 to 3660 (31 or 31d), not '12h'"},
      {{"--night", "2024-10-14", "--site", "568", "--for", "99999999999999999999"},
       "--for with --night takes whole days from 1 to 3660 (31 or 31d), not '99999999999999999999'"},
      {{"--night", "2024-10-14", "--site", "568", "--chart", "c.svg"},
       "--night takes --comet, --elements, --to, --for, --csv, --local-time, --tz, --plot, --min-alt, --sun-below, "
       "--brightest, --min-window, --magnitude fit, --observations, --methods, --two-body and --nongrav"},
      {{"--plot", "p.svg"}, "--plot goes with a table (--from and --to) or with --night"},
      {{"--update", "--night", "2024-10-14"}, "--update takes no other option but --timeout, --elements-url, --obscodes-url, --stars-url and --stars"},
      {{"--night", "2024-10-14", "--comet", "12P"}, "--night needs a site (--site or COMETPOS_SITE)"},
      {{"--update", "--elements-url", "file:///etc/passwd"},
       "--elements-url takes an http:// or https:// address, not 'file:///etc/passwd'"},
      {{"--comet", "12P", "--obscodes-url", "https://example.org/x"}, "--obscodes-url goes with --update"},
      {{"--night", "2024-10-14", "--site", "568", "--visible"},
       "--visible goes with a table: the night has its windows already"},
      {{"--comet", "12P", "--from", "2024-1-1", "--to", "2024-1-2", "--visible"},
       "--visible needs a site (--site or COMETPOS_SITE)"},
  };
  for (const auto& c : refused) {
    const Command command = parse(c.words);
    ASSERT_TRUE(std::holds_alternative<UsageError>(command)) << c.message;
    EXPECT_EQ(std::get<UsageError>(command).message, c.message);
  }
}

// Names as the user may write them: whole, a beginning only one option
// has, or one that only longer names built on one option's name share; and
// what each wrong word gets, whichever command it was meant for.
TEST(Options, NamesAndAbbreviations) {
  const struct {
    std::vector<std::string> words;
    const char* message;  // "" for a command line that is taken
  } cases[] = {
      {{"--com", "12P", "--ele", "f.txt", "--hyp"}, ""},
      {{"--comet", "12P", "-h", "--ele", "f.txt"}, ""},  // the rule holds after a one-letter option too
      {{"--obsc", "c.html", "--ch=c.svg", "--chart-=5", "--comet", "x", "--from", "2024-1-1", "--to", "2024-1-1",
        "--site", "568"}, ""},
      {{"--c", "12P"},
       "option '--c' is ambiguous: it could be '--comet', '--csv', '--columns', '--classic', '--chart' or '--chart-mag'"},
      {{"--min=5"}, "option '--min' is ambiguous: it could be '--min-alt' or '--min-window'"},
      {{"--t"}, "option '--t' is ambiguous: it could be '--to', '--tt', '--two-body', '--tz', '--timeout' or '--track'"},
      {{"--n=x"}, "option '--n' is ambiguous: it could be '--nongrav' or '--night'"},
      {{"--v"}, "option '--v' is ambiguous: it could be '--version', '--view' or '--visible'"},
      {{"--com"}, "option '--comet' needs a value"},
      {{"--comet", "12P", "--ele"}, "option '--elements' needs a value"},
      {{"--hyp=yes"}, "option '--hyperbolic' takes no value"},
      {{"--help="}, "option '--help' takes no value"},
      {{"--Help"}, "unknown option '--Help'"},
      {{"--=x"}, "unknown option '--=x'"},
      {{"-hx"}, "unknown option '-hx'"},
      {{"--comet", "12P", "extra", "--from"}, "unexpected argument 'extra'"},
      {{"--hyperbolic", "--", "--csv"}, "unexpected argument '--csv'"},
      {{"--comet=", "12P"}, "--comet needs a name"},
      {{"--comet", "12P", "--comet=1P"}, "--comet is given twice, as '12P' and as '1P'"},
      {{"--step", "1", "--step", "x"}, "--step is given twice, as '1' and as 'x'"},
      {{"--step", "x", "--step", "x"}, "--step takes a positive number with d (days, the default), h, m or s, not 'x'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    EXPECT_EQ(refusalOf(parse(c.words)), c.message);
  }
  const Command elements = parse({"--comet", "12P", "-h", "--ele", "f.txt"});
  EXPECT_TRUE(std::holds_alternative<HelpCommand>(elements));
  const Command table = parse({"--obsc", "c.html", "--ch=c.svg", "--chart-=5", "--comet", "x", "--from", "2024-1-1",
                               "--to", "2024-1-1", "--site", "568"});
  ASSERT_TRUE(std::holds_alternative<TableCommand>(table));
  EXPECT_EQ(std::get<TableCommand>(table).pictures.chartFile, "c.svg");
  EXPECT_EQ(std::get<TableCommand>(table).pictures.starMag, 5.0);
  EXPECT_EQ(std::get<TableCommand>(table).site->observatoryCodesFile, "c.html");
}

// Which option a command refuses when several do not go with it, and in
// which words: each command names them in its own order.
TEST(Options, WhatGoesWithWhichCommand) {
  const std::vector<std::string> night = {"--night", "2024-10-14", "--site", "568"};
  const std::vector<std::string> table = {"--comet", "12P", "--from", "2024-1-1", "--to", "2024-1-2"};
  const struct {
    std::vector<std::string> words;
    const char* message;
  } cases[] = {
      {{"--update", "--comet", "12P"}, "--update takes no other option but --timeout, --elements-url, --obscodes-url, --stars-url and --stars"},
      {{"--update", "--site", "568"}, "--update takes no other option but --timeout, --elements-url, --obscodes-url, --stars-url and --stars"},
      {{"--update", "--obsc=https://example.org/o"},
       "--update takes no other option but --timeout, --elements-url, --obscodes-url, --stars-url and --stars"},
      {with(night, {"--elements-url", "http://a/", "--obscodes-url", "http://b/", "--timeout", "5"}),
       "--timeout goes with --goto or with --update"},
      {with(night, {"--obscodes-url", "http://b/", "--elements-url", "http://a/"}), "--elements-url goes with --update"},
      {with(night, {"--equinox", "2000", "--visible", "--step", "1"}),
       "--night and a table (--from, --step) do not go together (--night DATE --to DATE: a record a night)"},
      {with(night, {"--equinox", "2000", "--visible"}), "--visible goes with a table: the night has its windows already"},
      {with(night, {"--comet", "12P", "--brightest", "9", "--hyperbolic"}),
       "--night takes --comet, --elements, --to, --for, --csv, --local-time, --tz, --plot, --min-alt, --sun-below, "
       "--brightest, --min-window, --magnitude fit, --observations, --methods, --two-body and --nongrav"},
      {with(night, {"--min-window", "5", "--brightest", "9", "--comet", "12P"}),
       "--brightest goes with the night's list (--night without --comet)"},
      {with(table, {"--brightest", "9", "--local-time", "--sun-below", "5", "--min-alt", "5"}),
       "--min-alt goes with --night or with --visible"},
      {with(table, {"--brightest", "9", "--local-time", "--equinox", "2000"}), "--brightest goes with --night"},
      {{"--local-time", "--comet", "12P"}, "--local-time goes with a table (--from and --to) or with --night"},
      {with(table, {"--equinox", "2000", "--min-window", "9"}), "--min-window goes with --night"},
      {with(table, {"--equinox", "2000"}), "--equinox and --comet do not go together (--comet is J2000.0)"},
      {{"--equinox", "2000", "--elements", "f.txt", "--from", "2024-1-1"}, "--elements goes with --comet"},
      {{"--equinox", "2000", "--from", "2024-1-1"}, "a table (--from, --to) needs --comet"},
      {{"--comet", "12P", "--equinox", "2000", "--magnitude", "5,4", "--site", "568"},
       "--equinox and --comet do not go together (--comet is J2000.0)"},
      {{"--magnitude", "5,4", "--classic", "--plot", "p.svg", "--csv", "--visible", "--obscodes", "c.html"},
       "--site and --obscodes go with a table (--from and --to)"},
      {{"--magnitude", "5,4", "--classic", "--plot", "p.svg", "--csv", "--visible", "--min-alt", "5"},
       "--visible goes with a table (--from and --to) seen from a site"},
      {{"--magnitude", "5,4", "--classic", "--plot", "p.svg", "--csv"}, "--step and --csv go with --from and --to"},
      {{"--magnitude", "5,4", "--classic", "--field", "20"},
       "--chart and --approaches, with their options, go with a table (--from and --to)"},
      {{"--within", "5"}, "--chart and --approaches, with their options, go with a table (--from and --to)"},
      {with(night, {"--approaches"}),
       "--night takes --comet, --elements, --to, --for, --csv, --local-time, --tz, --plot, --min-alt, --sun-below, "
       "--brightest, --min-window, --magnitude fit, --observations, --methods, --two-body and --nongrav"},
      {{"--magnitude", "5,4", "--classic"}, "--classic goes with a table (--from and --to): the dialogue is classic"},
      {{"--magnitude", "5,4"}, "--magnitude goes with a table (--from, --to) or --night"},
      {with(table, {"--field", "20"}), "--field, --chart-mag, --fov and --view go with --chart"},
      {with(table, {"--view", "mirrored", "--plot", "p.svg"}), "--field, --chart-mag, --fov and --view go with --chart"},
      {with(table, {"--dso-mag", "9", "--plot", "p.svg"}), "--dso-mag goes with --chart or --approaches"},
      {with(table, {"--within", "9", "--chart", "c.svg"}), "--within goes with --approaches"},
      {with(table, {"--approaches", "--classic"}),
       "--approaches does not go with --classic (it refines the precise place to the minute)"},
      {with(table, {"--classic", "--obscodes", "c.html"}),
       "--obscodes does not go with --classic (the classic place is geocentric)"},
      {with(table, {"--obscodes", "c.html"}), "--obscodes goes with a site (--site or COMETPOS_SITE)"},
      {with(table, {"--help", "--equinox", "2000"}), ""},
      {{"--version", "--update", "--night", "x"}, "--night takes a date as YYYY-MM-DD, YYYY-M-D, YYYY-MM-DDTHH:MM,"
                                                  " YYYY-MM-DDTHH:MM:SS (a blank for the T), today, tomorrow or now,"
                                                  " not 'x'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    EXPECT_EQ(refusalOf(parse(c.words)), c.message);
  }
  // The commands each option gives, and that the help and version win.
  EXPECT_TRUE(std::holds_alternative<UpdateCommand>(parse({"--update", "--timeout", "5", "--elements-url", "http://a/"})));
  EXPECT_TRUE(std::holds_alternative<VersionCommand>(parse({"--update", "--version", "--night", "today"})));
  EXPECT_TRUE(std::holds_alternative<HelpCommand>(parse({"--version", "--comet", "12P", "--equinox", "2000", "-h"})));
  const Command dialogue = parse({"--comet", "12P", "--hyperbolic", "--elements", "f.txt"});
  ASSERT_TRUE(std::holds_alternative<DialogueCommand>(dialogue));
  EXPECT_EQ(std::get<DialogueCommand>(dialogue).typedEquinox, Equinox::J2000);
  EXPECT_TRUE(std::get<DialogueCommand>(dialogue).comet->elementsNamed);
  const Command typed = parse({"--equinox=2000", "--hyperbolic"});
  ASSERT_TRUE(std::holds_alternative<DialogueCommand>(typed));
  EXPECT_EQ(std::get<DialogueCommand>(typed).typedEquinox, Equinox::J2000);
  EXPECT_EQ(std::get<DialogueCommand>(typed).hyperbolas, HyperbolaPolicy::Solve);
  EXPECT_FALSE(std::get<DialogueCommand>(typed).comet);
}

// --fit: the comet, the observations, the selection and the outputs; what
// goes with it and what does not.
TEST(Options, TheFit) {
  const Command fit = parse({"--comet", "C/1995 O1", "--observations", "hb.txt", "--fit", "--methods", "all",
                             "--fit-split", "perihelion", "--fit-from", "1996-01-01", "--fit-to=1998-06-30T12:00",
                             "--observer-offsets", "--plot", "lc.svg", "--plot-t", "--two-body"});
  ASSERT_TRUE(std::holds_alternative<FitCommand>(fit)) << refusalOf(fit);
  const FitCommand& command = std::get<FitCommand>(fit);
  EXPECT_EQ(command.comet.name, "C/1995 O1");
  EXPECT_EQ(command.observationsFile, "hb.txt");
  EXPECT_EQ(command.fit.methods, FitMethods::all);
  EXPECT_TRUE(command.fit.splitAtPerihelion);
  EXPECT_EQ(command.fit.from, UtDays(-1461.0));
  EXPECT_EQ(command.fit.to, UtDays(-550.0 + 0.5));
  EXPECT_TRUE(command.fit.observerOffsets);
  EXPECT_EQ(command.plotFile, "lc.svg");
  EXPECT_TRUE(command.plotTime);
  EXPECT_FALSE(command.motion.perturbed);
  const Command plain = parse({"--comet", "x", "--observations", "o.txt", "--fit", "--residuals"});
  ASSERT_TRUE(std::holds_alternative<FitCommand>(plain));
  EXPECT_EQ(std::get<FitCommand>(plain).fit.methods, FitMethods::visual);
  EXPECT_FALSE(std::get<FitCommand>(plain).fit.splitAtPerihelion);
  EXPECT_FALSE(std::get<FitCommand>(plain).fit.observerOffsets);
  EXPECT_TRUE(std::get<FitCommand>(plain).residuals);
  const std::vector<std::string> base = {"--comet", "x", "--observations", "o.txt", "--fit"};
  const struct {
    std::vector<std::string> words;
    const char* message;
  } cases[] = {
      {{"--observations", "o.txt", "--fit"}, "--fit needs --comet"},
      {{"--comet", "x", "--fit"}, "--fit needs --observations FILE (ICQ records)"},
      {with(base, {"--fit-from", "2000-01-02", "--fit-to", "2000-01-01"}), "--fit-to is before --fit-from"},
      {with(base, {"--plot-time"}), "--plot-time goes with --plot"},
      {with(base, {"--residuals", "--plot", "p.svg"}),
       "--residuals and --plot do not go together (the rows are the picture's marks)"},
      {with(base, {"--methods", "radio"}), "--methods takes visual, ccd or all, not 'radio'"},
      {with(base, {"--fit-split", "aphelion"}), "--fit-split takes perihelion, not 'aphelion'"},
      {with(base, {"--two-body", "--nongrav", "1e-8,0"}),
       "--nongrav and --two-body do not go together (outgassing is integrated with the planets)"},
      {with(base, {"--from", "2024-1-1"}),
       "--fit takes --comet, --elements, --observations, --methods, --fit-split, --fit-from, --fit-to, "
       "--observer-offsets, --csv, --residuals, --plot, --plot-time, --two-body and --nongrav"},
      {with(base, {"--night", "today"}),
       "--fit takes --comet, --elements, --observations, --methods, --fit-split, --fit-from, --fit-to, "
       "--observer-offsets, --csv, --residuals, --plot, --plot-time, --two-body and --nongrav"},
      {{"--comet", "x", "--observations", "o.txt"}, "--observations goes with --fit or --magnitude fit"},
      {{"--comet", "x", "--from", "2024-1-1", "--to", "2024-1-2", "--observer-offsets"},
       "--observer-offsets goes with --fit (with --comet and --observations)"},
      {{"--ob", "x"},
       "option '--ob' is ambiguous: it could be '--obscodes', '--observations', '--observer-offsets' or "
       "'--obscodes-url'"},
      {{"--fi", "x"},
       "option '--fi' is ambiguous: it could be '--field', '--fit', '--fit-split', '--fit-from' or '--fit-to'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    EXPECT_EQ(refusalOf(parse(c.words)), c.message);
  }
}

// --magnitude fit with --observations: a table's and a night's m1 from the
// fitted law; each needs the other.
TEST(Options, MagnitudeFit) {
  const Command table = parse({"--comet", "12P", "--from", "2024-1-1", "--to", "2024-1-2", "--magnitude", "fit",
                               "--observations", "o.txt", "--methods", "ccd"});
  ASSERT_TRUE(std::holds_alternative<TableCommand>(table)) << refusalOf(table);
  EXPECT_TRUE(std::get<TableCommand>(table).magnitudeFit);
  EXPECT_FALSE(std::get<TableCommand>(table).magnitude);
  EXPECT_EQ(std::get<TableCommand>(table).observationsFile, "o.txt");
  EXPECT_EQ(std::get<TableCommand>(table).methods, FitMethods::ccd);
  const Command night = parse({"--night", "2024-10-14", "--site", "568", "--magnitude=fit", "--observations", "o.txt"});
  ASSERT_TRUE(std::holds_alternative<NightCommand>(night)) << refusalOf(night);
  EXPECT_TRUE(std::get<NightCommand>(night).magnitudeFit);
  EXPECT_EQ(std::get<NightCommand>(night).observationsFile, "o.txt");
  const Command typed = parse({"--comet", "12P", "--from", "2024-1-1", "--to", "2024-1-2", "--magnitude", "5,4"});
  ASSERT_TRUE(std::holds_alternative<TableCommand>(typed));
  EXPECT_FALSE(std::get<TableCommand>(typed).magnitudeFit);
  const struct {
    std::vector<std::string> words;
    const char* message;
  } cases[] = {
      {{"--comet", "12P", "--from", "2024-1-1", "--to", "2024-1-2", "--magnitude", "fit"},
       "--magnitude fit needs --observations FILE"},
      {{"--comet", "12P", "--from", "2024-1-1", "--to", "2024-1-2", "--methods", "all"},
       "--methods goes with --fit or --magnitude fit (or a table's --plot)"},
      {{"--comet", "12P", "--from", "2024-1-1", "--to", "2024-1-2", "--classic", "--magnitude", "fit",
        "--observations", "o.txt"},
       "--magnitude fit does not go with --classic (its m1 is the file's law)"},
      {{"--night", "2024-10-14", "--site", "568", "--magnitude", "5,4"},
       "--night takes --magnitude fit, not H,N (a table takes --magnitude H,N)"},
      {{"--night", "2024-10-14", "--site", "568", "--observations", "o.txt"},
       "--observations goes with --fit or --magnitude fit"},
      {{"--comet", "12P", "--from", "2024-1-1", "--to", "2024-1-2", "--magnitude", "fits"},
       "--magnitude takes H,N (absolute magnitude and slope, each within \u00B150) or fit, not 'fits'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    EXPECT_EQ(refusalOf(parse(c.words)), c.message);
  }
}

// The comet's motion: perturbed unless --two-body; --nongrav's two or three
// accelerations, AU/day^2, for one comet's table or night.
TEST(Options, TheMotion) {
  const std::vector<std::string> table = {"--comet", "12P", "--from", "2024-1-1", "--to", "2024-1-2"};
  const std::vector<std::string> night = {"--night", "2024-10-14", "--site", "568"};
  const Command perturbed = parse(table);
  ASSERT_TRUE(std::holds_alternative<TableCommand>(perturbed));
  EXPECT_TRUE(std::get<TableCommand>(perturbed).motion.perturbed);
  EXPECT_FALSE(std::get<TableCommand>(perturbed).motion.nongrav);
  const Command twoBody = parse(with(table, {"--two-body"}));
  ASSERT_TRUE(std::holds_alternative<TableCommand>(twoBody));
  EXPECT_FALSE(std::get<TableCommand>(twoBody).motion.perturbed);
  const Command list = parse(with(night, {"--tw"}));
  ASSERT_TRUE(std::holds_alternative<NightCommand>(list));
  EXPECT_FALSE(std::get<NightCommand>(list).motion.perturbed);
  const struct {
    const char* text;
    double a1, a2, a3;
  } taken[] = {{"1.5e-8,-2E-9", 1.5e-8, -2e-9, 0.0}, {"0,0,3e-10", 0.0, 0.0, 3e-10}, {"-1e-4,1e-4", -1e-4, 1e-4, 0.0},
                {"-0,0,-0.0", 0.0, 0.0, 0.0}};
  for (const auto& c : taken) {
    SCOPED_TRACE(c.text);
    for (const Command& command : {parse(with(table, {"--nongrav", c.text})),
                                   parse(with(night, {"--comet", "12P", std::string("--nongrav=") + c.text}))}) {
      const MotionSettings& motion = std::holds_alternative<TableCommand>(command)
                                              ? std::get<TableCommand>(command).motion
                                              : std::get<NightCommand>(command).motion;
      ASSERT_TRUE(motion.nongrav) << refusalOf(command);
      EXPECT_TRUE(motion.perturbed);
      EXPECT_EQ(motion.nongrav->a1, c.a1);
      EXPECT_EQ(motion.nongrav->a2, c.a2);
      EXPECT_EQ(motion.nongrav->a3, c.a3);
      for (const double a : {motion.nongrav->a1, motion.nongrav->a2, motion.nongrav->a3}) {
        EXPECT_FALSE(a == 0.0 && std::signbit(a));  // the header would say -0
      }
    }
  }
  for (const char* bad : {"1e-8", "1e-8,", ",1e-8", "1,,2", "1e-8,2e-9,3e-10,0", "2e-4,0", "0,nan", "A1,A2", ""}) {
    EXPECT_EQ(refusalOf(parse(with(table, {"--nongrav", bad}))),
              "--nongrav takes A1,A2 or A1,A2,A3 (AU/day\u00B2, each within \u00B11e-4), not '" + std::string(bad) + "'");
  }
  const struct {
    std::vector<std::string> words;
    const char* message;
  } refused[] = {
      {with(table, {"--two-body", "--classic"}),
       "--two-body and --classic do not go together (the classic figures are two-body already)"},
      {with(table, {"--classic", "--nongrav", "1e-8,0"}),
       "--nongrav and --classic do not go together (the classic figures have the Sun's pull alone)"},
      {with(table, {"--nongrav", "1e-8,0", "--two-body"}),
       "--nongrav and --two-body do not go together (outgassing is integrated with the planets)"},
      {with(night, {"--nongrav", "1e-8,0"}),
       "--nongrav goes with one comet (--comet): the night's list has no outgassing of each"},
      {{"--comet", "12P", "--two-body"}, "--two-body goes with a table (--from and --to), --night, --export or with --goto"},
      {{"--nongrav", "1e-8,0"}, "--nongrav goes with a table (--from and --to), --night, --export or with --goto"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    EXPECT_EQ(refusalOf(parse(c.words)), c.message);
  }
}

TEST(Options, TheExport) {
  // --at at 0h TT of its date; without it today's, the clock's local date.
  const Command at = parse({"--export", "xephem", "--comet", "12P", "--at", "2024-06-01T18:00", "--output", "x.edb"});
  ASSERT_TRUE(std::holds_alternative<ExportCommand>(at)) << refusalOf(at);
  const auto& exported = std::get<ExportCommand>(at);
  EXPECT_EQ(exported.format, ExportFormat::xephem);
  EXPECT_EQ(exported.comet.name, "12P");
  EXPECT_EQ(exported.epoch, TtDays(8918.0));
  EXPECT_EQ(exported.outputFile, "x.edb");
  EXPECT_TRUE(exported.motion.perturbed);
  const Parsed today = parseCounting({"--exp=csv", "--two-body"}, clockAt(9000.7, 8999, 9000.7));
  ASSERT_TRUE(std::holds_alternative<ExportCommand>(today.command)) << refusalOf(today.command);
  EXPECT_EQ(std::get<ExportCommand>(today.command).epoch, TtDays(8999.0));
  EXPECT_TRUE(std::get<ExportCommand>(today.command).comet.name.empty());
  EXPECT_FALSE(std::get<ExportCommand>(today.command).motion.perturbed);
  // With a table: its comet's elements at its first date, beside it.
  const Command table = parse({"--comet", "12P", "--from", "2024-06-01T06:00", "--to", "2024-06-02", "--export", "mpc",
                               "--output", "x.txt", "--two-body"});
  ASSERT_TRUE(std::holds_alternative<TableCommand>(table)) << refusalOf(table);
  const std::optional<ExportCommand>& beside = std::get<TableCommand>(table).exported;
  ASSERT_TRUE(beside.has_value());
  EXPECT_EQ(beside->epoch, TtDays(8918.0));
  EXPECT_EQ(beside->comet.name, "12P");
  EXPECT_FALSE(beside->motion.perturbed);
  const struct {
    std::vector<std::string> words;
    const char* message;
  } refused[] = {
      {{"--export", "kml"}, "--export takes mpc, xephem, stellarium or csv, not 'kml'"},
      {{"--export", "mpc", "--to", "2024-01-01"},
       "--export takes --comet, --elements, --at, --output, --two-body and --nongrav (with --from, a table's options)"},
      {{"--export", "mpc", "--comet", "12P", "--from", "2024-01-01", "--to", "2024-01-02"},
       "--export with a table needs --output FILE (standard output has the table)"},
      {{"--export", "mpc", "--nongrav", "1e-8,0"},
       "--nongrav goes with one comet (--comet): the file's comets have no outgassing of each"},
      {{"--export", "mpc", "--output", ""}, "--output needs a file name"},
      {{"--comet", "12P", "--at", "2024-01-01"}, "--at goes with --export"},
      {{"--comet", "12P", "--from", "2024-01-01", "--to", "2024-01-02", "--output", "x"}, "--output goes with --export"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    EXPECT_EQ(refusalOf(parse(c.words)), c.message);
  }
}

// The command line with a local zone: `localTime` turns a local date and
// time to UT.
Command parseLocal(std::vector<std::string> words, const LocalTimeSource& localTime, const ClockReading& clock = {},
                   const char* siteDefault = nullptr) {
  words.insert(words.begin(), "cometpos");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return parseArguments(static_cast<int>(words.size()), argv.data(), clock, siteDefault, localTime);
}

// --columns names the precise table's columns in the order given, or all of
// those the table can have; a wrong list is refused, naming what is wrong.
TEST(Options, ChosenColumns) {
  const std::vector<std::string> table = {"--comet", "12P", "--from", "2024-1-1", "--to", "2024-1-2"};
  const auto columnsOf = [&table](std::vector<std::string> more) -> std::optional<ColumnChoice> {
    std::vector<std::string> words = table;
    words.insert(words.end(), more.begin(), more.end());
    const Command command = parse(words);
    EXPECT_TRUE(std::holds_alternative<TableCommand>(command)) << refusalOf(command);
    return std::holds_alternative<TableCommand>(command) ? std::get<TableCommand>(command).columns : std::nullopt;
  };
  EXPECT_EQ(columnsOf({}), std::nullopt);
  EXPECT_EQ(columnsOf({"--columns", "phase_deg,dec_deg"}),
            (ColumnChoice{*tableColumnNamed("phase_deg"), *tableColumnNamed("dec_deg")}));
  EXPECT_EQ(columnsOf({"--columns=all"}), tableColumns(false, true));
  EXPECT_EQ(columnsOf({"--columns=all", "--site", "1,2"}), tableColumns(true, true));
  EXPECT_EQ(columnsOf({"--columns", "hour_angle_h,moon_illum", "--site", "1,2"}),
            (ColumnChoice{*tableColumnNamed("hour_angle_h"), *tableColumnNamed("moon_illum")}));
  EXPECT_GT(tableColumns(true, true).size(), tableColumns(false, true).size());
  // Names shortened as options are: a beginning only one name has.
  EXPECT_EQ(columnsOf({"--columns", "ra_app,moon_sep,ph,m1", "--site", "1,2"}),
            (ColumnChoice{*tableColumnNamed("ra_app_deg"), *tableColumnNamed("moon_sep_deg"),
                          *tableColumnNamed("phase_deg"), *tableColumnNamed("m1")}));
  EXPECT_EQ(columnsOf({"--col=dec_d,const"}),
            (ColumnChoice{*tableColumnNamed("dec_deg"), *tableColumnNamed("constellation")}));

  std::string names;
  for (const TableColumn& column : kTableColumns) names.append(column.name).append(", ");
  names.replace(names.size() - 2, 2, " or all");
  const struct {
    std::vector<std::string> words;
    std::string message;
  } refused[] = {
      {{"--columns", "ra_deg,nope"}, "--columns: 'nope' is not one of " + names},
      {{"--columns", "ra_deg,,dec_deg"}, "--columns: '' is not one of " + names},
      {{"--columns", "date"}, "--columns: 'date' is not one of " + names},
      {{"--columns", "all,ra_deg"}, "--columns all stands alone, not in a list of columns"},
      {{"--columns="}, "--columns: '' is not one of " + names},
      {{"--columns", "dec_deg,ra_deg,dec_deg"}, "--columns names dec_deg twice"},
      {{"--columns", "dec_deg,dec_d"}, "--columns names dec_deg twice"},
      // A beginning several names have lists them, in the table's order.
      {{"--columns", "ra,dec"}, "--columns: 'ra' is ambiguous: it could be ra_deg or ra_app_deg"},
      {{"--columns", "ra_deg,dec"}, "--columns: 'dec' is ambiguous: it could be dec_deg or dec_app_deg"},
      {{"--columns", "moon"}, "--columns: 'moon' is ambiguous: it could be moon_alt_deg, moon_sep_deg or moon_illum"},
      {{"--columns", "al"}, "--columns: 'al' is ambiguous: it could be alt_deg or all"},
      {{"--columns", "ra_deg,alt_deg"}, "--columns: alt_deg needs a site (--site or COMETPOS_SITE)"},
      {{"--columns", "ra_deg", "--classic"},
       "--columns does not go with --classic (its table has the dialogue's columns)"},
      {{"--columns", "ra_deg", "--approaches"}, "--columns and --local-time go with the table, which --approaches replaces"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    std::vector<std::string> words = table;
    words.insert(words.end(), c.words.begin(), c.words.end());
    EXPECT_EQ(refusalOf(parse(words)), c.message);
  }
  EXPECT_EQ(refusalOf(parse({"--comet", "12P", "--columns", "ra_deg"})), "--columns goes with a table (--from and --to)");
  EXPECT_EQ(refusalOf(parse({"--night", "2024-10-14", "--site", "1,2", "--columns", "ra_deg"})),
            "--night takes --comet, --elements, --to, --for, --csv, --local-time, --tz, --plot, --min-alt, --sun-below, "
            "--brightest, --min-window, --magnitude fit, --observations, --methods, --two-body and --nongrav");
}

// --for DURATION takes the place of --to; --local-time gives a site's table
// its dates in the local zone, typed ones turned to UT by the zone (asked
// only for them: "now" and a date ending in Z are UT); --night takes
// tonight for today; --obscodes goes with a site in either form.
TEST(Options, DurationsLocalDatesAndSites) {
  const double april = 8857.0;  // 2024-04-01
  const struct {
    const char* duration;
    double days;
  } durations[] = {{"8h", 8.0 / 24}, {"90m", 90.0 / 1440}, {"3d", 3.0}, {"3", 3.0}, {"30s", 30.0 / 86400}};
  for (const auto& d : durations) {
    const Command command = parse({"--comet", "12P", "--from", "2024-04-01", "--for", d.duration});
    ASSERT_TRUE(std::holds_alternative<TableCommand>(command)) << refusalOf(command);
    EXPECT_EQ(std::get<TableCommand>(command).range.from.days, april);
    EXPECT_EQ(std::get<TableCommand>(command).range.to.days, april + d.days) << d.duration;
  }
  EXPECT_EQ(refusalOf(parse({"--comet", "12P", "--from", "2024-04-01", "--for", "8x"})),
            "--for takes a positive number with d (days, the default), h, m or s, not '8x'");
  EXPECT_EQ(refusalOf(parse({"--comet", "12P", "--from", "2024-04-01", "--to", "2024-04-02", "--for", "1d"})),
            "--to and --for do not go together (--for takes its place)");
  EXPECT_EQ(refusalOf(parse({"--comet", "12P", "--for", "1d"})), "a table needs both --from and --to (or --for)");

  // A zone two hours east of UT, which counts its answers.
  int asked = 0;
  const LocalTimeSource eastOfUt = [&asked](LocalDays local, const TimeZoneName&, std::string&) -> std::optional<UtDays> {
    ++asked;
    return UtDays(local.days - 2.0 / 24);
  };
  const ClockReading clock = clockAt(9053.8 + 69.184 / 86400, 9053, 9053.8);  // 2024-10-14T19:12 UT
  const std::vector<std::string> site = {"--comet", "12P", "--site", "1,2", "--local-time"};
  const auto rangeOf = [&](std::vector<std::string> dates) -> std::optional<EphemerisRange> {
    std::vector<std::string> words = site;
    words.insert(words.end(), dates.begin(), dates.end());
    const Command command = parseLocal(words, eastOfUt, clock);
    EXPECT_TRUE(std::holds_alternative<TableCommand>(command)) << refusalOf(command);
    if (!std::holds_alternative<TableCommand>(command)) return std::nullopt;
    EXPECT_TRUE(std::get<TableCommand>(command).localTime);
    return std::get<TableCommand>(command).range;
  };
  const struct {
    std::vector<std::string> dates;
    double from, to;
    int asked;
  } local[] = {
      {{"--from", "2024-10-14T22:00", "--for", "8h"}, 9053.0 + 20.0 / 24, 9054.0 + 4.0 / 24, 1},
      {{"--from", "now", "--to", "2024-10-15"}, 9053.8, 9054.0 - 2.0 / 24, 1},
      {{"--from", "today", "--to", "2024-10-14T23:00Z"}, 9053.0 - 2.0 / 24, 9053.0 + 23.0 / 24, 1},
      {{"--from", "2024-10-14T18:00Z", "--for", "1h"}, 9053.0 + 18.0 / 24, 9053.0 + 19.0 / 24, 0},
  };
  for (const auto& c : local) {
    SCOPED_TRACE(testing::PrintToString(c.dates));
    asked = 0;
    const std::optional<EphemerisRange> range = rangeOf(c.dates);
    ASSERT_TRUE(range);
    EXPECT_NEAR(range->from.days, c.from, 1e-9);
    EXPECT_NEAR(range->to.days, c.to, 1e-9);
    EXPECT_EQ(asked, c.asked);
  }
  const LocalTimeSource noZone = [](LocalDays, const TimeZoneName&, std::string& problem) -> std::optional<UtDays> {
    problem = "the local time needs the time zone, but TZ 'Nowhere' names no time zone";
    return std::nullopt;
  };
  std::vector<std::string> words = site;
  words.insert(words.end(), {"--from", "2024-10-14", "--for", "1d"});
  EXPECT_EQ(refusalOf(parseLocal(words, noZone)),
            "--from '2024-10-14': the local time needs the time zone, but TZ 'Nowhere' names no time zone");
  EXPECT_EQ(refusalOf(parseLocal(words, {})), "--from '2024-10-14': the local time needs the time zone, but none is known");
  EXPECT_EQ(refusalOf(parseLocal({"--comet", "12P", "--local-time", "--from", "2024-10-14", "--for", "1d"}, eastOfUt)),
            "--local-time needs a site (--site or COMETPOS_SITE): without one the table's dates are TT");
  EXPECT_EQ(refusalOf(parseLocal({"--comet", "12P", "--local-time", "--classic", "--from", "2024-10-14", "--for", "1d"},
                                 eastOfUt, {}, "1,2")),
            "--local-time does not go with --classic (its dates are TT)");
  // Without --local-time the zone is not asked.
  asked = 0;
  EXPECT_TRUE(std::holds_alternative<TableCommand>(
      parseLocal({"--comet", "12P", "--site", "1,2", "--from", "2024-10-14", "--for", "1d"}, eastOfUt)));
  EXPECT_EQ(asked, 0);

  const Command tonight = parse({"--night", "tonight", "--site", "1,2"}, clock);
  const Command today = parse({"--night", "Today", "--site", "1,2"}, clock);
  ASSERT_TRUE(std::holds_alternative<NightCommand>(tonight)) << refusalOf(tonight);
  EXPECT_EQ(std::get<NightCommand>(tonight).date.days, 9053.0);
  EXPECT_EQ(std::get<NightCommand>(tonight).date.days, std::get<NightCommand>(today).date.days);
  EXPECT_NE(refusalOf(parse({"--comet", "12P", "--from", "tonight", "--to", "tomorrow"}, clock)), "");

  // A list of codes beside coordinates is kept, and not needed.
  const Command coordinates = parse({"--comet", "12P", "--from", "2024-1-1", "--to", "2024-1-2", "--obscodes", "c.html"},
                                    {}, "48.2N,16.4E");
  ASSERT_TRUE(std::holds_alternative<TableCommand>(coordinates)) << refusalOf(coordinates);
  EXPECT_TRUE(std::holds_alternative<Site>(std::get<TableCommand>(coordinates).site->given));
  EXPECT_EQ(std::get<TableCommand>(coordinates).site->observatoryCodesFile, "c.html");
  const Command night = parse({"--night", "2024-10-14", "--site", "1,2", "--obscodes", "c.html"});
  ASSERT_TRUE(std::holds_alternative<NightCommand>(night)) << refusalOf(night);
  EXPECT_EQ(std::get<NightCommand>(night).site.observatoryCodesFile, "c.html");
}

// A zone named (--tz, else COMETPOS_TZ) is the local time's, "today" and
// "tonight" its calendar's: at 19:12 UT on 2024-10-14 it is already the 15th
// eleven hours east, whatever the system's zone says.
TEST(Options, TheZoneNamedAndItsToday) {
  std::vector<std::string> zones;  // the zones the source was asked for
  const LocalTimeSource elevenEast = [&zones](LocalDays local, const TimeZoneName& zone,
                                              std::string&) -> std::optional<UtDays> {
    zones.push_back(zone.name + " of " + zone.source);
    return UtDays(local.days - 11.0 / 24);
  };
  const ClockReading clock = clockAt(9053.8 + 69.184 / 86400, 9053, 9053.8);
  const auto nightOf = [&](std::vector<std::string> words, const char* zoneDefault) -> std::optional<NightCommand> {
    words.insert(words.begin(), "cometpos");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const Command command =
        parseArguments(static_cast<int>(words.size()), argv.data(), clock, "1,2", elevenEast, zoneDefault);
    EXPECT_TRUE(std::holds_alternative<NightCommand>(command)) << refusalOf(command);
    if (!std::holds_alternative<NightCommand>(command)) return std::nullopt;
    return std::get<NightCommand>(command);
  };
  struct Case {
    std::vector<std::string> words;
    const char* zoneDefault;
    double date;
    bool local;
    std::string zone;  // as the command holds it, "NAME of SOURCE"
  };
  const Case cases[] = {
      {{"--night", "tonight", "--tz", "Australia/Sydney"}, nullptr, 9054.0, true, "Australia/Sydney of --tz"},
      {{"--night", "today", "--local-time"}, "Australia/Sydney", 9054.0, true, "Australia/Sydney of COMETPOS_TZ"},
      {{"--night", "today", "--tz", "Australia/Sydney"}, "Asia/Tokyo", 9054.0, true, "Australia/Sydney of --tz"},
      {{"--night", "tomorrow", "--tz", "Australia/Sydney"}, nullptr, 9055.0, true, "Australia/Sydney of --tz"},
      {{"--night", "today", "--local-time"}, nullptr, 9053.0, true, " of "},  // the system's zone and date
      {{"--night", "today"}, "Australia/Sydney", 9053.0, false, " of "},      // UT times: the default is not read
      {{"--night", "2024-10-14", "--tz", "Australia/Sydney"}, nullptr, 9053.0, true, "Australia/Sydney of --tz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    const std::optional<NightCommand> night = nightOf(c.words, c.zoneDefault);
    ASSERT_TRUE(night);
    EXPECT_EQ(night->date.days, c.date);
    EXPECT_EQ(night->localTime, c.local);
    EXPECT_EQ(night->timeZone.name + " of " + night->timeZone.source, c.zone);
  }
  // A table's "today" is 0h of the zone's date, in UT.
  zones.clear();
  const Command table = parseLocal({"--comet", "12P", "--site", "1,2", "--tz", "Australia/Sydney", "--from", "today",
                                    "--for", "1d"},
                                   elevenEast, clock);
  ASSERT_TRUE(std::holds_alternative<TableCommand>(table)) << refusalOf(table);
  EXPECT_NEAR(std::get<TableCommand>(table).range.from.days, 9054.0 - 11.0 / 24, 1e-9);
  ASSERT_FALSE(zones.empty());
  EXPECT_EQ(zones.back(), "Australia/Sydney of --tz");
}

// --timeout takes digits only: a whole number of seconds from 1 to 86400.
TEST(Options, TimeoutInWholeSeconds) {
  const struct {
    const char* text;
    long seconds;  // 0: refused
  } cases[] = {
      {"1", 1}, {"120", 120}, {"007", 7}, {"86400", 86400}, {"000000000000000000000086400", 86400},
      {"0", 0}, {"86401", 0}, {"99999999999999999999999", 0}, {"1.", 0}, {"0.5e1", 0}, {"1.5", 0},
      {"1e2", 0}, {"+5", 0}, {" 5", 0}, {"5 ", 0}, {"-1", 0}, {"0x10", 0}, {"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Command command = parse({"--update", std::string("--timeout=") + c.text});
    if (c.seconds == 0) {
      EXPECT_EQ(refusalOf(command), "--timeout takes a whole number of seconds from 1 to 86400, not '" +
                                        std::string(c.text) + "'");
    } else {
      ASSERT_TRUE(std::holds_alternative<UpdateCommand>(command)) << refusalOf(command);
      EXPECT_EQ(std::get<UpdateCommand>(command).transferTimeoutSeconds, c.seconds);
    }
  }
}

// --update's optional word: the stars alone, from a mirror or a local copy;
// their options refused without it, and with the other files' mirrors.
TEST(Options, UpdateStars) {
  const Command plain = parse({"--update"});
  ASSERT_TRUE(std::holds_alternative<UpdateCommand>(plain));
  EXPECT_FALSE(std::get<UpdateCommand>(plain).stars);
  const Command mirror = parse({"--update", "stars", "--stars-url", "http://127.0.0.1:8/t/", "--timeout", "9"});
  ASSERT_TRUE(std::holds_alternative<UpdateCommand>(mirror)) << refusalOf(mirror);
  EXPECT_TRUE(std::get<UpdateCommand>(mirror).stars);
  EXPECT_EQ(std::get<UpdateCommand>(mirror).starsUrl, "http://127.0.0.1:8/t/");
  EXPECT_EQ(std::get<UpdateCommand>(mirror).transferTimeoutSeconds, 9);
  const Command local = parse({"--sta=cat/", "--update", "stars"});
  ASSERT_TRUE(std::holds_alternative<UpdateCommand>(local)) << refusalOf(local);
  EXPECT_EQ(std::get<UpdateCommand>(local).starsPath, "cat/");
  const struct {
    std::vector<std::string> words;
    const char* message;
  } refused[] = {
      {{"--update", "--stars", "d"}, "--stars goes with --update stars"},
      {{"--update", "--stars-url", "http://a/"}, "--stars-url goes with --update stars"},
      {{"--update", "stars", "--stars", "d", "--stars-url", "http://a/"},
       "--stars and --stars-url do not go together (--stars reads a local copy)"},
      {{"--update", "stars", "--elements-url", "http://a/"},
       "--update stars fetches the stars alone: --elements-url and --obscodes-url go with --update"},
      {{"--update", "stars", "--stars-url", "ftp://a/"},
       "--stars-url takes an http:// or https:// address, not 'ftp://a/'"},
      {{"--update", "stars", "--stars", ""}, "--stars needs a file or folder name"},
      {{"--update", "planets"}, "unexpected argument 'planets'"},
      {{"--comet", "12P", "--from", "2024-1-1", "--to", "2024-1-2", "--stars", "d"}, "--stars goes with --update"},
      {{"--st", "1"}, "option '--st' is ambiguous: it could be '--step', '--stars-url' or '--stars'"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    EXPECT_EQ(refusalOf(parse(c.words)), c.message);
  }
}

// --goto and --track: what they take, their defaults, the server's address,
// and what goes with them; the short forms the new names took.
TEST(Options, TheMount) {
  const Command plain = parse({"--goto", "--comet", "12P"});
  ASSERT_TRUE(std::holds_alternative<MountCommand>(plain)) << refusalOf(plain);
  const MountCommand& defaults = std::get<MountCommand>(plain);
  EXPECT_EQ(defaults.server.host, "localhost");
  EXPECT_EQ(defaults.server.port, 7624);
  EXPECT_FALSE(defaults.serverGiven || defaults.site || defaults.track || defaults.dryRun || defaults.unpark);
  EXPECT_EQ(defaults.minAltitudeDeg, 10.0);
  EXPECT_EQ(defaults.sunKeepoutDeg, 15.0);
  EXPECT_EQ(defaults.slewTimeoutSeconds, 120);
  EXPECT_EQ(defaults.recenterArcsec, 20.0);
  EXPECT_EQ(defaults.recenterEveryMinutes, 10.0);
  const Command all = parse({"--goto", "--comet", "12P", "--site", "40,-105,1600", "--indi", "scope.local:7700",
                             "--mount", "EQMod Mount", "--unpark", "--dry-run", "--min-alt", "20", "--sun-keepout",
                             "30", "--timeout", "60", "--track", "--for", "2h", "--recenter", "5",
                             "--recenter-every", "0.5", "--two-body"});
  ASSERT_TRUE(std::holds_alternative<MountCommand>(all)) << refusalOf(all);
  const MountCommand& given = std::get<MountCommand>(all);
  EXPECT_EQ(given.server.host, "scope.local");
  EXPECT_EQ(given.server.port, 7700);
  EXPECT_TRUE(given.serverGiven && given.site && given.track && given.dryRun && given.unpark);
  EXPECT_EQ(given.device, "EQMod Mount");
  EXPECT_EQ(given.minAltitudeDeg, 20.0);
  EXPECT_EQ(given.sunKeepoutDeg, 30.0);
  EXPECT_EQ(given.slewTimeoutSeconds, 60);
  EXPECT_EQ(given.forSeconds, 7200.0);
  EXPECT_EQ(given.recenterArcsec, 5.0);
  EXPECT_EQ(given.recenterEveryMinutes, 0.5);
  EXPECT_FALSE(given.motion.perturbed);

  const std::pair<const char*, std::optional<std::pair<const char*, int>>> servers[] = {
      {"localhost", std::pair{"localhost", 7624}}, {"10.0.0.2:1", std::pair{"10.0.0.2", 1}},
      {"a-b.example.org:65535", std::pair{"a-b.example.org", 65535}}, {"", std::nullopt}, {":7624", std::nullopt},
      {"host:", std::nullopt}, {"host:0", std::nullopt}, {"host:65536", std::nullopt}, {"host:+1", std::nullopt},
      {"host:99999999999999999999", std::nullopt}, {"ho st", std::nullopt}, {"host\n", std::nullopt},
      {"user@host", std::nullopt}, {"host;rm", std::nullopt}};
  for (const auto& [text, expected] : servers) {
    SCOPED_TRACE(text);
    const std::optional<IndiServer> server = parseIndiServer(text);
    ASSERT_EQ(server.has_value(), expected.has_value());
    if (server) {
      EXPECT_EQ(server->host, expected->first);
      EXPECT_EQ(server->port, expected->second);
    }
  }
  const struct {
    std::vector<std::string> words;
    const char* message;
  } refused[] = {
      {{"--goto"}, "--goto needs --comet"},
      {{"--goto", "--comet", "12P", "--for", "1h"}, "--for goes with --track"},
      {{"--goto", "--comet", "12P", "--recenter", "5"}, "--recenter goes with --track"},
      {{"--goto", "--comet", "12P", "--recenter-every", "5"}, "--recenter-every goes with --track"},
      {{"--goto", "--comet", "12P", "--track", "--for", "32d"},
       "--for with --track takes a duration up to 31 days, not '32d'"},
      {{"--goto", "--comet", "12P", "--indi", "host:0"},
       "--indi takes a host name or address, with :PORT (1 to 65535) or not, not 'host:0'"},
      {{"--goto", "--comet", "12P", "--sun-keepout", "91"}, "--sun-keepout takes degrees from 0 to 90, not '91'"},
      {{"--goto", "--comet", "12P", "--recenter", "0.5"}, "--recenter takes arc-seconds from 1 to 3600, not '0.5'"},
      {{"--goto", "--comet", "12P", "--mount="}, "--mount needs a device name"},
      {{"--goto", "--comet", "12P", "--obscodes", "c.html"}, "--obscodes goes with --site CODE"},
      {{"--goto", "--comet", "12P", "--csv"}, "--csv goes with a table (--from and --to) or with --night"},
      {{"--goto", "--comet", "12P", "--sun-below", "-6"}, "--sun-below goes with --night"},
      {{"--comet", "12P", "--track"}, "--track goes with --goto"},
      {{"--night", "today", "--site", "568", "--dry-run"}, "--dry-run goes with --goto"},
      {{"--update", "--goto", "--comet", "12P"},
       "--update takes no other option but --timeout, --elements-url, --obscodes-url, --stars-url and --stars"},
      // The short forms the new names took from others.
      {{"--d", "5"}, "option '--d' is ambiguous: it could be '--dso-mag' or '--dry-run'"},
      {{"--sun", "5"}, "option '--sun' is ambiguous: it could be '--sun-below' or '--sun-keepout'"},
      {{"--re"}, "option '--re' is ambiguous: it could be '--residuals', '--recenter' or '--recenter-every'"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    EXPECT_EQ(refusalOf(parse(c.words)), c.message);
  }
}

// A refused address, or any word quoted back, shows no user name or password.
TEST(Options, MessagesHideTheCredentialsOfAnAddress) {
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"--update", "--obscodes-url", "ftp://ann:secret@127.0.0.1/x"},
           {"--update", "--elements-url=http://ann:secret@127.0.0.1/a b"},
           {"--update", "--elemnts-url=http://ann:secret@127.0.0.1/"},
           {"--update", "--obscodes-url=http://a:secret@h/", "--obscodes-url=http://b:secret@h/"}}) {
    const std::string message = refusalOf(parse(words));
    SCOPED_TRACE(message);
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(message.find("secret"), std::string::npos);
    EXPECT_NE(message.find("***@"), std::string::npos);
  }
}

// The clock is read when a date names it, and else never: not for
// --version, not for a table or a night of dates written out. "now" reads
// the instant without the zone, so a "tomorrow" after it reads again.
TEST(Options, TheClockIsReadOnlyForItsDates) {
  const ClockReading clock = clockAt(9860.5, 9860, 9860.25);
  const struct {
    std::vector<std::string> words;
    int reads;
  } cases[] = {
      {{"--version"}, 0},
      {{}, 0},
      {{"--comet", "12P", "--from", "2024-04-01", "--to", "2024-04-30T12:00"}, 0},
      {{"--comet", "12P", "--from", "2024-04-01Z", "--to", "2024-04-30", "--site", "568"}, 0},
      {{"--night", "2024-10-14", "--site", "568"}, 0},
      {{"--night", "2024-10-14", "--site", "568", "--from", "now"}, 0},
      {{"--comet", "12P", "--from", "now", "--to", "tomorrow"}, 2},
      {{"--comet", "12P", "--from", "today", "--to", "now"}, 1},
      {{"--comet", "12P", "--from", "TODAY", "--to", "2030-01-01"}, 1},
      {{"--night", "Tomorrow", "--site", "568"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    const Parsed parsed = parseCounting(c.words, clock);
    EXPECT_EQ(refusalOf(parsed.command).find("unknown"), std::string::npos);
    EXPECT_EQ(parsed.clockReads, c.reads);
  }
  const Parsed seen = parseCounting({"--comet", "12P", "--site", "568", "--from", "nowZ", "--to", "tomorrow"}, clock);
  ASSERT_TRUE(std::holds_alternative<TableCommand>(seen.command));
  EXPECT_EQ(std::get<TableCommand>(seen.command).range.from.days, 9860.25);  // the clock's UT
  EXPECT_EQ(std::get<TableCommand>(seen.command).range.to.days, 9861.0);
}

// --help names every option it lists as the parser takes it, on lines a
// terminal of 80 columns shows whole.
TEST(Options, HelpListsTheOptions) {
  const std::string help = helpText();
  EXPECT_EQ(help.rfind("usage: cometpos", 0), 0u);
  std::size_t lineStart = 0;
  while (lineStart < help.size()) {
    const std::size_t end = help.find('\n', lineStart);
    ASSERT_NE(end, std::string::npos);
    const std::string line = help.substr(lineStart, end - lineStart);
    std::size_t columns = 0;
    for (const char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    EXPECT_LE(columns, 80u) << line;
    if (line.rfind("  -", 0) == 0) {  // an option's first line
      const std::size_t name = line.find("--"), nameEnd = line.find_first_of(" ,", name);
      const std::string option = line.substr(name, nameEnd - name);
      EXPECT_EQ(refusalOf(parse({option + "=x"})).find("unknown"), std::string::npos) << option;
    }
    lineStart = end + 1;
  }
  // The dates' scale is said where they are read, and chosen (--ut, --tt);
  // the local zone is named (--tz).
  for (const char* described : {"--field", "--chart-mag", "--dso-mag", "--fov ARCMIN|WxH", "--view VIEW",
                                "mirrored", "--approaches", "--within ARCMIN", "--timeout SECONDS", "1 to 86400",
                                "from DATE (TT; UT\n", "with a site; --ut, --tt choose)", "  --ut  ", "  --tt  ",
                                "--tz ZONE", "Australia/Sydney", "$COMETPOS_TZ", "(ra_app, moon_sep)"}) {
    EXPECT_NE(help.find(described), std::string::npos) << described;
  }
  for (const TableColumn& column : kTableColumns) {
    std::string listed(" ");
    listed.append(column.name).append(column.siteOnly ? "*" : "");
    EXPECT_NE(help.find(listed), std::string::npos) << column.name;
  }
}

// Each conflict and requirement of the table is the refusal of a command
// line that has it, word for word; --help lists each option of them, and
// the manual page (the file, as installed) lists every refusal's line.
TEST(Options, ConflictsAreTheRefusalsTheHelpAndTheManualPageList) {
  const std::map<std::string, std::string> values = {
      {"to", "2024-1-2"},   {"for", "1d"},          {"columns", "ra_deg"},  {"nongrav", "1e-8,0"},
      {"site", "568"},      {"obscodes", "c.html"}, {"field", "5"},         {"chart-mag", "8"},
      {"fov", "30"},        {"view", "mirrored"},   {"dso-mag", "10"},      {"within", "30"},
      {"chart", "c.svg"},   {"comet", "12P"},       {"export", "mpc"},      {"output", "e.txt"},
      {"from", "2024-1-1"}, {"night", "2024-10-14"}, {"at", "2024-1-1"},    {"observations", "o.txt"},
      {"plot", "p.svg"},    {"tz", "Europe/Vienna"}, {"update", "stars"},   {"stars", "tyc2"},
      {"stars-url", "http://a/"}, {"recenter", "30"},    {"recenter-every", "5"}};
  // Each command's options without a conflict, in the order given.
  const std::map<std::string, std::vector<std::string>> commands = {
      {"table", {"comet", "from", "to"}},
      {"night", {"night", "site", "comet"}},
      {"export", {"export", "at", "comet"}},
      {"fit", {"fit", "comet", "observations"}},
      {"goto", {"goto", "comet"}},
      {"update", {"update"}}};
  const auto words = [&values](const std::vector<std::string>& options) {
    std::vector<std::string> line;
    for (const std::string& name : options) {
      line.push_back("--" + name);
      if (values.count(name)) line.push_back(values.at(name));
    }
    return line;
  };
  const std::string help = helpText();
  const std::size_t listStart = help.find("\nNot together:");
  ASSERT_NE(listStart, std::string::npos);
  const std::string list = help.substr(listStart, help.find("\n\n", listStart + 1) - listStart);
  const std::vector<OptionConflict> conflicts = optionConflicts();
  ASSERT_FALSE(conflicts.empty());
  for (const OptionConflict& c : conflicts) {
    SCOPED_TRACE(c.message);
    ASSERT_GE(c.options.size(), 2u);
    ASSERT_FALSE(c.commands.empty());
    for (const std::string& option : c.options) EXPECT_NE(list.find("--" + option), std::string::npos) << option;
    // The command's own options but those the row names (a requirement's
    // needs left out), then the row's: both of a pair, a requirement's first.
    const std::vector<std::string> added =
        c.requirement ? std::vector<std::string>{c.options.front()} : std::vector<std::string>{c.options[0], c.options[1]};
    for (const std::string& command : c.commands) {
      SCOPED_TRACE(command);
      ASSERT_TRUE(commands.count(command));
      std::vector<std::string> options;
      for (const std::string& option : commands.at(command)) {
        if (std::find(c.options.begin(), c.options.end(), option) == c.options.end()) options.push_back(option);
      }
      options.insert(options.end(), added.begin(), added.end());
      EXPECT_EQ(refusalOf(parse(words(options))), c.message) << testing::PrintToString(words(options));
    }
  }
  std::ifstream page(COMETPOS_TEST_DATA "/../../doc/cometpos.1");
  std::stringstream manual;
  manual << page.rdbuf();
  ASSERT_FALSE(manual.str().empty());
  EXPECT_NE(manual.str().find(conflictManualLines()), std::string::npos) << conflictManualLines();
  for (const OptionConflict& c : conflicts) {
    std::string roff;
    for (const char ch : c.message) roff += ch == '-' ? std::string("\\-") : std::string(1, ch);
    EXPECT_NE(manual.str().find(".IP \\(bu 2\n" + roff + "\n"), std::string::npos) << c.message;
  }
}

// An option whose values are a fixed set takes each of them and refuses
// anything else by the set, before its own reading; what the shells are
// given to complete is that set (or a date's words) and names every option.
TEST(Options, FixedValuesAreTheShellsChoices) {
  const std::vector<ShellOption> options = shellOptions();
  std::size_t withChoices = 0;
  for (const ShellOption& option : options) {
    SCOPED_TRACE(option.name);
    EXPECT_EQ(refusalOf(parse({"--" + option.name + "=x"})).find("unknown"), std::string::npos);
    EXPECT_EQ(option.takesValue, refusalOf(parse({"--" + option.name + "="})).find("takes no value") ==
                                     std::string::npos);
    if (option.choices.empty() || option.completes == ValueCompletion::DateWord) continue;
    ++withChoices;
    for (const std::string& choice : option.choices) {
      EXPECT_EQ(refusalOf(parse({"--" + option.name, choice})).find(" takes "), std::string::npos) << choice;
    }
    // A list names its item that is wrong.
    const auto refused = [&option](const std::string& item) {
      return "--" + option.name + (option.list ? ": '" + item + "' is not one of " : " takes ");
    };
    for (const std::string& bad : {option.choices.front() + "x", std::string(), " " + option.choices.front()}) {
      EXPECT_EQ(refusalOf(parse({"--" + option.name, bad})).rfind(refused(bad), 0), 0u) << bad;
    }
    if (option.list) {
      const std::string last = option.choices.back() + "x";
      EXPECT_EQ(refusalOf(parse({"--" + option.name, option.choices.front() + "," + last})).rfind(refused(last), 0), 0u);
    }
  }
  EXPECT_GE(withChoices, 1u);
  const ShellOption& equinox = *std::find_if(options.begin(), options.end(),
                                             [](const ShellOption& o) { return o.name == "equinox"; });
  EXPECT_EQ(equinox.choices, (std::vector<std::string>{"1950", "2000"}));
  EXPECT_EQ(equinox.valueName, "1950|2000");
  EXPECT_EQ(std::get<DialogueCommand>(parse({"--equinox", "2000"})).typedEquinox, Equinox::J2000);
  EXPECT_EQ(std::get<DialogueCommand>(parse({"--equinox=1950"})).typedEquinox, Equinox::B1950);
  EXPECT_EQ(refusalOf(parse({"--equinox", "J2000"})), "--equinox takes 1950 or 2000, not 'J2000'");
  const auto night = std::find_if(options.begin(), options.end(), [](const ShellOption& o) { return o.name == "night"; });
  EXPECT_EQ(night->choices, (std::vector<std::string>{"today", "tonight", "tomorrow", "now"}));
  EXPECT_EQ(night->completes, ValueCompletion::DateWord);
}

// The clock is asked only for a date that is one of its words, for the
// local date only with "today" and "tomorrow"; a clock that cannot give one
// makes that date a usage error with its reason.
TEST(Options, TheClockIsReadOnlyForItsWords) {
  std::vector<bool> asked;  // localDate of each call
  const ClockSource clock = [&asked](bool localDate, std::string& problem) -> std::optional<ClockReading> {
    asked.push_back(localDate);
    if (localDate) {
      problem = "no local date here";
      return std::nullopt;
    }
    return clockAt(9860.5, 0, 9860.4);
  };
  const auto parseWith = [&clock](std::vector<std::string> words) {
    words.insert(words.begin(), "cometpos");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return parseArguments(static_cast<int>(words.size()), argv.data(), clock);
  };
  EXPECT_TRUE(std::holds_alternative<VersionCommand>(parseWith({"--version"})));
  EXPECT_TRUE(std::holds_alternative<TableCommand>(parseWith({"--comet", "12P", "--from", "2026-12-30", "--to", "2026-12-31"})));
  EXPECT_TRUE(std::holds_alternative<NightCommand>(parseWith({"--night", "2026-12-30", "--site", "1,2", "--local-time"})));
  EXPECT_EQ(asked, std::vector<bool>{});
  const Command now = parseWith({"--comet", "12P", "--from", "2026-12-30", "--to", "NOW"});
  ASSERT_TRUE(std::holds_alternative<TableCommand>(now));
  EXPECT_EQ(std::get<TableCommand>(now).range.to.days, 9860.5);
  EXPECT_EQ(asked, std::vector<bool>{false});
  const Command today = parseWith({"--comet", "12P", "--from", "today", "--to", "2026-12-31"});
  ASSERT_TRUE(std::holds_alternative<UsageError>(today));
  EXPECT_EQ(std::get<UsageError>(today).message, "--from 'today': no local date here");
  const Command night = parseWith({"--night", "tomorrow", "--site", "1,2"});
  ASSERT_TRUE(std::holds_alternative<UsageError>(night));
  EXPECT_EQ(std::get<UsageError>(night).message, "--night 'tomorrow': no local date here");
  EXPECT_EQ(asked, (std::vector<bool>{false, true, true}));
}

}  // namespace
}  // namespace cometpos
