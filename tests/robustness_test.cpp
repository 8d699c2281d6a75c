// Whatever is typed or however absurd the orbit, every date ends with no
// position or a sound one, and every transcript is well formed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "classic/orbit/near_parabolic.h"
#include "classic/orbit/orientation.h"
#include "classic/position/prepared_orbit.h"
#include "tests/element_file_checks.h"

namespace cometpos {
namespace {

// The fuzzer's seed corpus, replayed with the fuzzer's checks.
TEST(Robustness, SeedCorpusGivesSoundTranscripts) {
  int sessions = 0;
  for (const auto& entry : std::filesystem::directory_iterator(COMETPOS_TEST_DATA "/../fuzz/corpus")) {
    EXPECT_EQ(testing::dialogueFault(testing::readFile(entry.path().string())), "") << entry.path();
    ++sessions;
  }
  EXPECT_GE(sessions, 5);
  int files = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(COMETPOS_TEST_DATA "/../fuzz/elements_corpus")) {
    EXPECT_EQ(testing::elementFileFault(testing::readFile(entry.path().string())), "") << entry.path();
    ++files;
  }
  EXPECT_GE(files, 2);
}

TEST(Robustness, TranscriptCheckSeesFaults) {
  testing::Transcript run = testing::runScript(testing::kHalleyScript);
  ASSERT_EQ(testing::transcriptFault(run), "");
  testing::Transcript cut = run;
  cut.printer.erase(cut.printer.find("         COMET -> SUN"), 20);
  EXPECT_NE(testing::transcriptFault(cut), "");
  testing::Transcript twice = run;
  twice.printer += "\f";
  EXPECT_NE(testing::transcriptFault(twice), "");
  testing::Transcript nan = run;
  nan.console += "nan";
  EXPECT_NE(testing::transcriptFault(nan), "");
}

// Random orbits and dates far beyond any sensible range, and extreme typed
// values: each date has no position or one with its figures in range.
TEST(Robustness, SweepOfOrbitsAndDates) {
  std::mt19937 random(20261222);
  const auto uniform = [&](double lo, double hi) {
    return static_cast<float>(std::uniform_real_distribution<double>(lo, hi)(random));
  };
  const float extremes[] = {1e30f, -1e30f, 1e-30f, -1e-30f, 0.0f, 3.4e38f, -3.4e38f};
  const auto pick = [&](float usual) {
    return random() % 16 == 0 ? extremes[random() % std::size(extremes)] : usual;
  };
  int positions = 0, none = 0;
  for (int n = 0; n < 100000; ++n) {
    CometElements el;
    el.perihelionDistance = pick(std::pow(10.0f, uniform(-3, 2)));
    el.eccentricity = pick(uniform(0, 5));
    el.argOfPerihelion = pick(uniform(-720, 720));
    el.ascendingNode = pick(uniform(-720, 720));
    el.inclination = pick(uniform(-360, 360));
    // One draw a statement, so that every compiler makes the same sweep.
    const float py = pick(std::floor(uniform(-4000, 6000)));
    const float pm = pick(std::floor(uniform(1, 13)));
    const float pd = pick(uniform(0, 32));
    el.perihelionDate = toJulianDate(py, pm, pd);
    const float ry = pick(std::floor(uniform(-4000, 6000)));
    const float rm = pick(uniform(-2, 15));
    const float rd = pick(uniform(-40, 70));
    const JulianDate requested = toJulianDate(ry, rm, rd);
    // Classic, and with hyperbolas solved at every date.
    for (HyperbolaPolicy hyperbolas : {HyperbolaPolicy::OutOfRange, HyperbolaPolicy::Solve}) {
      const auto g = geometryAt(prepareClassicOrbit(el, hyperbolas), requested);
      const std::optional<SkyPosition> p = g ? std::optional<SkyPosition>(g->place) : std::nullopt;
      if (!p) {
        ++none;
        continue;
      }
      ++positions;
      ASSERT_TRUE(p->rightAscension >= 0.0f && p->rightAscension <= 24.0f) << p->rightAscension;
      ASSERT_TRUE(p->declination >= -90.0f && p->declination <= 90.0f) << p->declination;
      ASSERT_GT(p->earthDistance, 0.0f);
      ASSERT_GT(p->sunDistance, 0.0f) << "q " << el.perihelionDistance << " e " << el.eccentricity;
    }
  }
  EXPECT_GT(positions, 2 * 12000);
  EXPECT_GT(none, 2 * 5000);
}

}  // namespace
}  // namespace cometpos
