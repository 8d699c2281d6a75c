#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "classic/place/place_parts.h"
#include "dialogue/report.h"

namespace cometpos {
namespace {

TEST(FormatRightAscension, RoundsToATenthOfAMinute) {
  struct Case {
    float hours;
    float wholeHours, minutes;
  };
  const Case cases[] = {
      {5.5f, 5, 30},
      {0.0f, 0, 0},
      {7.999f, 7, 59.9f},          // the tenth rounds down within the hour
      {12.99995f, 13, 0},          // carries into the hours
      {23.99999f, 24, 0},          // under a twentieth of a minute below 24: 24 h 0
      {18.0125f, 18, 0.8f},        // 0.75 minutes rounds up to 0.8
      {6.01f, 6, 0.6f},
  };
  for (const Case& c : cases) {
    const RightAscensionParts parts = formatRightAscension(c.hours);
    EXPECT_EQ(parts.hours, c.wholeHours) << c.hours;
    EXPECT_EQ(parts.minutes, c.minutes) << c.hours;
  }
}

TEST(FormatDeclination, RoundsToAnArcMinute) {
  struct Case {
    float degrees;
    const char* sign;
    float wholeDegrees, arcMinutes;
  };
  const Case cases[] = {
      {-12.25f, "-", 12, 15},      // south: the magnitude is rounded
      {12.75f, "+", 12, 45},
      {0.0f, "+", 0, 0},           // exactly 0 is north
      {-0.001f, "-", 0, 0},        // tiny south keeps its sign
      {89.9999f, "+", 90, 0},      // under half an arc-minute below 90
      {45.99f, "+", 45, 59},
      {45.995f, "+", 46, 0},       // carries into the degrees
      {-30.5f, "-", 30, 30},
      {-89.99999f, "-", 90, 0},
  };
  for (const Case& c : cases) {
    const DeclinationParts parts = formatDeclination(c.degrees);
    EXPECT_EQ(parts.signText, c.sign) << c.degrees;
    EXPECT_EQ(parts.degrees, c.wholeDegrees) << c.degrees;
    EXPECT_EQ(parts.arcMinutes, c.arcMinutes) << c.degrees;
  }
}

// The lines of one report, console and printer, with the position as computed.
TEST(PrintPositionReport, LinesOnBothChannels) {
  Io io;
  printPositionReport(io, {5.5f, -12.25f, 1.5f, 0.75f}, {1986.0f, 3.0f, 15.5f});
  EXPECT_EQ(io.console.pending,
            "RIGHT ASCENSION    5 HRS 30 MINS\n"
            "DECLINATION       -12 DEG 15 MINS\n"
            "COMET -> EARTH DISTANCE:  1.5\n"
            "COMET -> SUN DISTANCE:    0.75\n"
            "\n\n");
  const std::string tab(9, ' ');
  EXPECT_EQ(io.printer.pending, tab + "Date:       3/15.5/1986\n" +
                             tab + "RIGHT ASCENSION    5 HRS 30 MINS\n" +
                             tab + "DECLINATION       -12 DEG 15 MINS\n" +
                             "\n" +
                             tab + "COMET -> EARTH DISTANCE:  1.5\n" +
                             tab + "COMET -> SUN DISTANCE:    0.75\n" +
                             "\n\n");
}

}  // namespace
}  // namespace cometpos
