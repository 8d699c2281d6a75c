#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include <limits>

#include <cstdint>
#include <optional>
#include <string>

#include "calendar/civil_date.h"
#include "calendar/date_text.h"
#include "calendar/julian_date.h"

namespace cometpos {
namespace {

struct JulianCase {
  float year, month, day;
  float whole, fraction;
};

// Every expected value is exact.
TEST(ToJulianDate, WorkedDates) {
  const JulianCase cases[] = {
      {2000, 1, 1.5f, 2451545, 0},
      {1900, 1, 0.5f, 2415020, 0},         // day 0 is the last day of the month before
      {2000, 1, 1, 2451544, 0.5f},         // a whole day is midnight
      {1986, 2, 9.459f, 2446470, 0x1.eb0200p-1f},  // 0.95899963: 9.459 as a float is below 9.459
      {1582, 10, 4, 2299149, 0.5f},        // proleptic Gregorian on both sides of 1582
      {1582, 10, 15, 2299160, 0.5f},
      {-4713, 11, 24.5f, 0, 0},
      {-4712, 1, 1.5f, 38, 0},
      {2000, 1, 32, 2451575, 0.5f},        // days beyond the month run on
      {2000, 2, 1, 2451575, 0.5f},
      {1900, 2, 29, 2415079, 0.5f},        // 1900 is no leap year
      {1900, 3, 1, 2415079, 0.5f},
      {1999, 13, 1, 2451544, 0.5f},        // month 13 is January of the next year
      {2000, 0, 1, 2451514, 0.5f},         // month 0 is one day after 1 December 1999
      {2000, 2, 29, 2451603, 0.5f},        // 2000 is a leap year
      {-1, 3, 1, 1720753, 0.5f},           // astronomical year -1 (year 0 is leap)
  };
  for (const JulianCase& c : cases) {
    const JulianDate jd = toJulianDate(c.year, c.month, c.day);
    EXPECT_EQ(jd.whole, c.whole) << c.year << "/" << c.month << "/" << c.day;
    EXPECT_EQ(jd.fraction, c.fraction) << c.year << "/" << c.month << "/" << c.day;
  }
}

// The Julian day number is held exactly up to 2^24 days either side of its
// origin; dates beyond, and dates that are not finite, are not held.
TEST(ToJulianDate, DatesTheArithmeticHolds) {
  const struct {
    float year, month, day;
    bool held;
  } cases[] = {
      {2000, 1, 1, true},      {41222, 1, 1, true},     {41223, 1, 1, false},
      {-50640, 1, 1, true},    {-50660, 1, 1, false},   {9e9f, 1, 1, false},
      {2000, 1e30f, 1, false}, {2000, 1, 1e30f, false}, {2000, 1, -1e30f, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(heldExactly(toJulianDate(c.year, c.month, c.day)), c.held) << c.year << "/" << c.month << "/" << c.day;
  }
  EXPECT_FALSE(heldExactly({std::numeric_limits<float>::quiet_NaN(), 0.0f}));
  EXPECT_FALSE(heldExactly({2451545.0f, std::numeric_limits<float>::infinity()}));
  EXPECT_TRUE(heldExactly({16777216.0f, 0.5f}));
  EXPECT_FALSE(heldExactly({16777218.0f, 0.5f}));
}

// Whole days in whole months: the Julian day numbers step by exactly one
// through every month boundary and every leap rule from 1600 to 2400.
TEST(ToJulianDate, ConsecutiveDaysAcrossFourCenturies) {
  const auto daysIn = [](int year, int month) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : lengths[month - 1];
  };
  float expected = toJulianDate(1600, 1, 1).whole;
  for (int year = 1600; year <= 2400; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= daysIn(year, month); ++day) {
        const JulianDate jd =
            toJulianDate(static_cast<float>(year), static_cast<float>(month), static_cast<float>(day));
        ASSERT_EQ(jd.whole, expected) << year << "-" << month << "-" << day;
        ASSERT_EQ(jd.fraction, 0.5f);
        expected += 1.0f;
      }
    }
  }
}

// ISO dates of the calendar, and nothing else; the day count agrees with
// the Julian date of the same calendar date.
TEST(IsoDate, ReadsDatesOfTheCalendar) {
  struct Case {
    const char* text;
    std::optional<double> days;
  };
  const Case cases[] = {
      {"2000-01-01", 0.0}, {"2000-01-01T12:00", 0.5}, {"1999-12-31T18:36", -1 + 1116.0 / 1440},
      {"2024-02-29", 8825.0}, {"1900-03-01", -36465.0}, {"-0001-03-01", -730425.0 - 366},
      {"2023-02-29", std::nullopt}, {"1900-02-29", std::nullopt}, {"2024-13-01", std::nullopt},
      {"2024-00-10", std::nullopt}, {"2024-04-31", std::nullopt}, {"2024-04-01T24:00", std::nullopt},
      {"2024-04-01T12:60", std::nullopt}, {"2024-04-01 12:00", std::nullopt},
      {"2024-4-1", std::nullopt}, {"24-04-01", std::nullopt}, {"2024-04-01T12", std::nullopt},
      {"", std::nullopt}, {"2024/04/01", std::nullopt}, {"2024-04-01T12:00Z", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseIsoDate(c.text), c.days) << c.text;
  }
  for (std::int64_t days = -800000; days <= 800000; days += 997) {
    const CivilDate date = civilFromDays(days);
    ASSERT_EQ(daysFromCivil(date.year, date.month, date.day), days);
    const JulianDate julian = toJulianDate(static_cast<float>(date.year),
                                           static_cast<float>(date.month), static_cast<float>(date.day));
    ASSERT_EQ(julian.whole + julian.fraction, 2451544.5f + static_cast<float>(days)) << days;
  }
  char text[32];
  EXPECT_EQ(std::string(text, formatIsoMinute(8825.0 + 1439.6 / 1440, 'T', text)), "2024-03-01T00:00");
  EXPECT_EQ(std::string(text, formatIsoMinute(-730425.0 - 366 + 1.25, ' ', text)), "-0001-03-02 06:00");
  const CalendarDate date = calendarDateOf(8825.75);
  EXPECT_EQ(date.year, 2024.0f);
  EXPECT_EQ(date.month, 2.0f);
  EXPECT_EQ(date.day, 29.75f);
}

// Dates as people write them, read against a fixed clock: short and full
// forms, seconds, a blank for the T, the clock's words; a bad calendar date,
// time or form gives nothing.
// A zone's offset as ISO 8601 writes it after a time: hours and minutes,
// seconds only when it has them (the old local mean times).
TEST(UtOffset, AsIso8601WritesIt) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {11 * 3600, "+11:00"}, {-(3 * 3600 + 30 * 60), "-03:30"}, {5 * 3600 + 45 * 60, "+05:45"},
      {0, "+00:00"},         {19 * 60 + 32, "+00:19:32"},       {-(14 * 3600), "-14:00"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(formatUtOffset(seconds), text) << seconds;
}

TEST(DateText, FormsPeopleWrite) {
  // 2026-12-31T20:20:25 TT, 20:19:16 UT; local 2026-12-30.
  const ClockReading clock{{{kDayZeroJd, 9861.0 + 73225.0 / 86400}, {kDayZeroJd, 9861.0 + 73156.0 / 86400}}, 9860};
  struct Case {
    const char* text;
    std::optional<double> days;
  };
  const Case cases[] = {
      {"2000-01-01", 0.0}, {"2000-1-1", 0.0}, {"2024-2-29", 8825.0}, {"2024-02-9", 8805.0},
      {"2000-01-01T12:00", 0.5}, {"2000-01-01 12:00", 0.5}, {"2000-01-01t6:00", 0.25},
      {"2000-01-01T12:00:30", 0.5 + 30.0 / 86400}, {"2000-01-01 23:59:59", 86399.0 / 86400},
      {"2026-01-01T20:00:00", 9497.0 + 20.0 / 24}, {"-0001-03-01", -730425.0 - 366},
      {"+2000-01-01", 0.0},
      {"now", 9861.0 + 73225.0 / 86400}, {"NOW", 9861.0 + 73225.0 / 86400}, {"today", 9860.0}, {"Tomorrow", 9861.0},
      {"2023-02-29", std::nullopt}, {"2024-04-31", std::nullopt}, {"2024-13-01", std::nullopt},
      {"2024-0-10", std::nullopt}, {"2024-04-00", std::nullopt}, {"2024-04-001", std::nullopt},
      {"2024-04-01T24:00", std::nullopt}, {"2024-04-01T12:60", std::nullopt},
      {"2024-04-01T12:00:60", std::nullopt}, {"2024-04-01T12:0", std::nullopt},
      {"2024-04-01T12", std::nullopt}, {"2024-04-01T", std::nullopt}, {"2024-04-01  12:00", std::nullopt},
      {"2024-04-01T12:00:", std::nullopt}, {"2024-04-01T12:00:00.5", std::nullopt},
      {"2024-04-01T12:00Z", std::nullopt}, {"24-04-01", std::nullopt}, {"20240401", std::nullopt},
      {"2024/04/01", std::nullopt}, {"", std::nullopt}, {"now ", std::nullopt}, {"yesterday", std::nullopt},
      {"--2024-04-01", std::nullopt}, {"2024-04-01\n", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseDateText(c.text, clock), c.days) << c.text;
  }
  // Read on UT: "now" is the clock's UT; the other forms stand as written.
  EXPECT_EQ(parseDateText("now", clock, TimeScale::ut1), 9861.0 + 73156.0 / 86400);
  EXPECT_EQ(parseDateText("2000-01-01T12:00", clock, TimeScale::ut1), 0.5);
  char text[32];
  EXPECT_EQ(std::string(text, formatIsoSecond(0.5 + 30.4 / 86400, 'T', text)), "2000-01-01T12:00:30");
  EXPECT_EQ(std::string(text, formatIsoSecond(1.0 - 0.4 / 86400, 'T', text)), "2000-01-02T00:00:00");
  EXPECT_EQ(std::string(text, formatIsoSecond(-730425.0 - 366 + 1.25, ' ', text)), "-0001-03-02 06:00:00");
}

}  // namespace
}  // namespace cometpos
