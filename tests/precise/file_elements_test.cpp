// A line of the element file read for the double-precision engines: each
// element the nearest double to its text, H and n the classic floats widened.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "precise/file_elements.h"
#include "tests/test_files.h"

namespace cometpos::precise {
namespace {

CometRecord sampleRecord(const std::string& name) {
  const std::string file = testing::readFile(COMETPOS_TEST_DATA "/CometEls_sample.txt");
  const std::size_t at = file.find(name), begin = file.rfind('\n', at) + 1;
  return parseMpcLine(file.substr(begin, file.find('\n', at) - begin)).value();
}

TEST(FileElements, DoublesOfTheTextAndTheFloatsOfTheMagnitudes) {
  const PreciseComet pons = preciseComet(sampleRecord("12P/Pons-Brooks"));
  EXPECT_EQ(pons.elements.q, 0.780788);  // not the float 0.780788f widened
  EXPECT_EQ(pons.elements.e, 0.954566);
  EXPECT_EQ(pons.elements.argPerihelionDeg, 198.9883);
  EXPECT_EQ(pons.elements.ascendingNodeDeg, 255.8559);
  EXPECT_EQ(pons.elements.inclinationDeg, 74.1918);
  // 2024 April 1, 0h is JD 2460401.5; the day's text read in double, less one.
  EXPECT_EQ(pons.elements.perihelionTt.jd1, 2460401.5);
  EXPECT_EQ(pons.elements.perihelionTt.jd2, 21.1247 - 1.0);
  // H 11.6 as the classic figures have it, to the float's bits.
  const PreciseComet fragment = preciseComet(sampleRecord("C/2019 Y4-A"));
  EXPECT_EQ(fragment.absoluteMagnitude, static_cast<double>(11.6f));
  EXPECT_NE(fragment.absoluteMagnitude, 11.6);
  EXPECT_EQ(fragment.slope, 6.0);

  // A year or a month that is not whole, or no number where one belongs,
  // is an orbit the engine refuses.
  for (const auto& [field, text] : {std::pair{&MpcOrbitFields::perihelionYear, "2024.5"},
                                    std::pair{&MpcOrbitFields::perihelionMonth, "4.25"},
                                    std::pair{&MpcOrbitFields::perihelionMonth, "1e30"},
                                    std::pair{&MpcOrbitFields::eccentricity, "x"}}) {
    SCOPED_TRACE(text);
    CometRecord odd = sampleRecord("12P/Pons-Brooks");
    odd.orbit.*field = text;
    EXPECT_FALSE(prepareOrbit(preciseElements(odd)).valid);
  }
  CometRecord plain = sampleRecord("12P/Pons-Brooks");
  plain.absoluteMagnitude.reset();
  EXPECT_FALSE(preciseComet(plain).absoluteMagnitude);
}

// The elements' epoch: eight digits of a calendar date, 0h TT; none else.
TEST(FileElements, TheOsculationEpoch) {
  const PreciseComet pons = preciseComet(sampleRecord("12P/Pons-Brooks"));  // epoch 20240907
  ASSERT_TRUE(pons.epochTt);
  EXPECT_EQ(pons.epochTt->jd1 + pons.epochTt->jd2, 2460560.5);
  const struct {
    const char* text;
    double jd;  // 0: none
  } cases[] = {{"20000101", 2451544.5}, {"19991231", 2451543.5}, {"20240229", 2460369.5}, {"10000101", 2086302.5},
               {"", 0}, {"2024090", 0}, {"202409070", 0}, {"2024 907", 0}, {"20230229", 0}, {"20241301", 0},
               {"20240900", 0}, {"2024-9-7", 0}, {"+2024090", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CometRecord record = sampleRecord("12P/Pons-Brooks");
    record.epoch = c.text;
    const std::optional<TwoPartJd> epoch = osculationEpochTt(record);
    EXPECT_EQ(epoch.has_value(), c.jd != 0);
    if (epoch) {
      EXPECT_EQ(epoch->jd1 + epoch->jd2, c.jd);
    }
  }
}

}  // namespace
}  // namespace cometpos::precise
