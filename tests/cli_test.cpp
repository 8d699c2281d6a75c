// The command line of tables: steps with their units, dates read against a
// fixed clock, and the messages a bad one gets.
#include <gtest/gtest.h>

#include <optional>
#include <string>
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

// The command line as words after the program's name.
Command parse(std::vector<std::string> words, const ClockReading& clock = {}, const char* siteDefault = nullptr) {
  words.insert(words.begin(), "cometpos");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return parseArguments(static_cast<int>(words.size()), argv.data(), clock, siteDefault);
}

TEST(Options, TablesOfDatesAsWritten) {
  const ClockReading clock = clockAt(9860.5, 9860, 9860.5);
  const Command now = parse({"--comet", "12P", "--from", "now", "--to", "tomorrow", "--step", "1h"}, clock);
  ASSERT_TRUE(std::holds_alternative<TableCommand>(now));
  const EphemerisRange range = std::get<TableCommand>(now).range;
  EXPECT_EQ(range.from, 9860.5);
  EXPECT_EQ(range.to, 9861.0);
  EXPECT_EQ(range.step, 1.0 / 24);
  // West of Greenwich late in the evening the local date is a day behind.
  const Command before = parse({"--comet", "12P", "--from", "now", "--to", "today"}, clockAt(9861.2, 9860, 9861.2));
  ASSERT_TRUE(std::holds_alternative<UsageError>(before));
  EXPECT_EQ(std::get<UsageError>(before).message, "--to is before --from");
  const Command today = parse({"--comet", "12P", "--from", "today", "--to", "2026-12-31 20:00:30"}, clock);
  ASSERT_TRUE(std::holds_alternative<TableCommand>(today));
  EXPECT_EQ(std::get<TableCommand>(today).range.from, 9860.0);
  EXPECT_EQ(std::get<TableCommand>(today).range.to, 9861.0 + (72000.0 + 30) / 86400);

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
  EXPECT_EQ(std::get<TableCommand>(seen).range.from, 9860.5);
  EXPECT_EQ(std::get<TableCommand>(seen).range.to, 9860.75);
  const Command geocentric = parse({"--comet", "12P", "--from", "now", "--to", "tomorrow"}, clock);
  ASSERT_TRUE(std::holds_alternative<TableCommand>(geocentric));
  EXPECT_EQ(std::get<TableCommand>(geocentric).range.from, 9860.5 + 69.184 / 86400);
  EXPECT_TRUE(std::holds_alternative<UsageError>(
      parse({"--comet", "12P", "--from", "2026-12-31T12:00Z", "--to", "2026-12-31T18:00Z"}, clock)));
}

TEST(Options, TheNight) {
  const Command night =
      parse({"--night", "tomorrow", "--comet", "12P", "--min-alt", "5", "--sun-below=-18", "--local", "--csv",
             "--site", "568"},
            clockAt(9860.5, 9860, 9860.5));
  ASSERT_TRUE(std::holds_alternative<NightCommand>(night));
  const NightCommand& n = std::get<NightCommand>(night);
  EXPECT_EQ(n.dateDays, 9861.0);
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
  EXPECT_EQ(std::get<NightCommand>(list).dateDays, 9053.0);
  EXPECT_TRUE(std::get<NightCommand>(list).comet.name.empty());
  EXPECT_EQ(std::get<NightCommand>(list).list.brightestMagnitude, 9.5);
  EXPECT_EQ(std::get<NightCommand>(list).list.minWindowMinutes, 30.0);
  EXPECT_EQ(std::get<NightCommand>(list).night.minAltitudeDeg, 10.0);

  const struct {
    std::vector<std::string> words;
    const char* message;
  } refused[] = {
      {{"--min-alt", "5", "--comet", "12P"}, "--min-alt goes with --night or with --visible"},
      {{"--comet", "12P", "--from", "2024-1-1", "--to", "2024-1-2", "--local-time"}, "--local-time goes with --night"},
      {{"--night", "2024-10-14", "--comet", "12P", "--brightest", "9"},
       "--brightest goes with the night's list (--night without --comet)"},
      {{"--night", "2024-10-14", "--min-alt", "high"}, "--min-alt takes degrees from -90 to 90, not 'high'"},
      {{"--night", "2024-10-14", "--sun-below", "-91"}, "--sun-below takes degrees from -90 to 90, not '-91'"},
      {{"--night", "2024-10-14", "--min-window", "-1"}, "--min-window takes minutes from 0 to 1440, not '-1'"},
      {{"--night", "2024-10-14", "--comet", "12P", "--from", "2024-1-1", "--to", "2024-1-2"},
       "--night and a table (--from, --to, --step) do not go together"},
      {{"--update", "--night", "2024-10-14"}, "--update takes no other option but --timeout, --elements-url and --obscodes-url"},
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

}  // namespace
}  // namespace cometpos
