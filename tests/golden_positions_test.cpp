// Replays the table written by tests/reference/golden_positions.py, a second
// implementation of the same arithmetic rules, through the per-date function:
// every field of every position must carry the same bits.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "position/prepared_orbit.h"
#include "orbit/near_parabolic.h"
#include "orbit/orientation.h"

namespace cometpos {
namespace {

float readFloat(std::istream& in) {
  double value = 0;
  in >> value;
  return static_cast<float>(value);  // written as the exact value of a float
}

TEST(GoldenPositions, SameBitsAsTheSecondImplementation) {
  std::ifstream file(COMETPOS_TEST_DATA "/golden_positions.txt");
  ASSERT_TRUE(file) << "missing golden_positions.txt";
  std::string line;
  int cases = 0, positions = 0;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    CometElements el;
    const float py = readFloat(in), pm = readFloat(in), pd = readFloat(in);
    el.perihelionDate = toJulianDate(py, pm, pd);
    el.perihelionDistance = readFloat(in);
    el.eccentricity = readFloat(in);
    el.argOfPerihelion = readFloat(in);
    el.ascendingNode = readFloat(in);
    el.inclination = readFloat(in);
    std::string bar;
    in >> bar;
    const float y = readFloat(in), m = readFloat(in), d = readFloat(in);
    in >> bar;
    std::string first;
    in >> first;
    const auto geometry = geometryAt(prepareOrbit(el, HyperbolaPolicy::OutOfRange), toJulianDate(y, m, d));
    const std::optional<SkyPosition> position =
        geometry ? std::optional<SkyPosition>(geometry->place) : std::nullopt;
    ++cases;
    if (first == "none") {
      EXPECT_FALSE(position) << line;
      continue;
    }
    ASSERT_TRUE(position) << line;
    ++positions;
    std::uint32_t expected[4];
    expected[0] = static_cast<std::uint32_t>(std::stoul(first, nullptr, 16));
    for (int i = 1; i < 4; ++i) {
      std::string word;
      in >> word;
      expected[i] = static_cast<std::uint32_t>(std::stoul(word, nullptr, 16));
    }
    const float got[4] = {position->rightAscension, position->declination,
                          position->earthDistance, position->sunDistance};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(got[i]), expected[i]) << "field " << i << ": " << line;
    }
  }
  EXPECT_GT(positions, 300);
  EXPECT_GT(cases, positions);
}

}  // namespace
}  // namespace cometpos
