// Replays the tables written by tests/reference/golden_positions.py, a second
// implementation of the same arithmetic rules, through the prepared orbit:
// every field of every position must carry the same bits.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "classic/position/prepared_orbit.h"

namespace cometpos {
namespace {

float readFloat(std::istream& in) {
  double value = 0;
  in >> value;
  return static_cast<float>(value);  // written as the exact value of a float
}

struct Replay {
  int cases = 0;
  int positions = 0;
};

// Each line: [solve|out B1950|J2000 |] typed elements | date | four hex bit
// patterns or "none". The leading pair is there when withPolicy is set;
// without it the dialogue's own policy and equinox hold.
Replay replayGoldenFile(const std::string& name, bool withPolicy) {
  Replay replay;
  std::ifstream file(std::string(COMETPOS_TEST_DATA "/") + name);
  EXPECT_TRUE(file) << "missing " << name;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string bar;
    HyperbolaPolicy policy = HyperbolaPolicy::OutOfRange;
    CometElements el;
    if (withPolicy) {
      std::string solve, equinox;
      in >> solve >> equinox >> bar;
      policy = solve == "solve" ? HyperbolaPolicy::Solve : HyperbolaPolicy::OutOfRange;
      el.equinox = equinox == "J2000" ? Equinox::J2000 : Equinox::B1950;
    }
    const float py = readFloat(in), pm = readFloat(in), pd = readFloat(in);
    el.perihelionDate = toJulianDate(py, pm, pd);
    el.perihelionDistance = readFloat(in);
    el.eccentricity = readFloat(in);
    el.argOfPerihelion = readFloat(in);
    el.ascendingNode = readFloat(in);
    el.inclination = readFloat(in);
    in >> bar;
    const float y = readFloat(in), m = readFloat(in), d = readFloat(in);
    in >> bar;
    std::string first;
    in >> first;
    const auto geometry = geometryAt(prepareClassicOrbit(el, policy), toJulianDate(y, m, d));
    ++replay.cases;
    if (first == "none") {
      EXPECT_FALSE(geometry) << line;
      continue;
    }
    if (!geometry) {
      ADD_FAILURE() << "no position: " << line;
      continue;
    }
    ++replay.positions;
    std::uint32_t expected[4];
    expected[0] = static_cast<std::uint32_t>(std::stoul(first, nullptr, 16));
    for (int i = 1; i < 4; ++i) {
      std::string word;
      in >> word;
      expected[i] = static_cast<std::uint32_t>(std::stoul(word, nullptr, 16));
    }
    const SkyPosition& place = geometry->place;
    const float got[4] = {place.rightAscension, place.declination, place.earthDistance,
                          place.sunDistance};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(got[i]), expected[i]) << "field " << i << ": " << line;
    }
  }
  return replay;
}

TEST(GoldenPositions, SameBitsAsTheSecondImplementation) {
  const Replay replay = replayGoldenFile("golden_positions.txt", false);
  EXPECT_GT(replay.positions, 300);
  EXPECT_GT(replay.cases, replay.positions);
}

// The hyperbolic Kepler equation and the turn of J2000 elements to 1950,
// which the dialogue's own path never takes.
TEST(GoldenPositions, HyperbolasAndJ2000ElementsToo) {
  const Replay replay = replayGoldenFile("golden_hyperbolas_j2000.txt", true);
  EXPECT_GT(replay.positions, 300);
  EXPECT_GT(replay.cases, replay.positions);
}

}  // namespace
}  // namespace cometpos
