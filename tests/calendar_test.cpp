#include <gtest/gtest.h>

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

}  // namespace
}  // namespace cometpos
