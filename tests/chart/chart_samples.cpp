// Writes sample finder charts (four months, a year, by the north pole, a
// telescopic field of 3 degrees with an eyepiece's field in the mirrored
// view) and a brightness graph into a folder, for the render check in a
// browser, and the label check's charts (a crowded Milky Way field and a
// 50 degree one, each in the three views): chart_samples DIR
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

#include "chart/chart_symbols.h"
#include "sample_tracks.h"
#include "skydata/region_catalogue.h"

namespace {

// Made-up stars in the Tycho-2 catalogue's place for the crowded field: as
// many as Tycho-2 holds in the Milky Way's star clouds (some 300 a square
// degree to V 12, the count growing 2.5 times a magnitude), spread evenly
// over a 4 degree cap about (ra, dec), from a fixed seed.
class CrowdedStars final : public cometpos::sky::StarCatalogue {
 public:
  CrowdedStars(double raDeg, double decDeg) {
    std::uint64_t seed = 0x9e3779b97f4a7c15u;
    const auto uniform = [&seed] {
      seed = seed * 6364136223846793005u + 1442695040888963407u;
      return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    constexpr double kRadiusDeg = 4;
    const double area = 2 * std::numbers::pi * (1 - std::cos(kRadiusDeg * std::numbers::pi / 180)) *
                        std::pow(180 / std::numbers::pi, 2);
    const auto count = static_cast<std::size_t>(300 * area);
    for (std::size_t i = 0; i < count; ++i) {
      // V from the count's growth: N(<V) proportional to 2.5^V, to V 12.
      const double v = 12 + std::log(uniform()) / std::log(2.5);
      if (v < 6) continue;
      const double r = kRadiusDeg * std::sqrt(uniform()), turn = 2 * std::numbers::pi * uniform();
      const double dec = decDeg + r * std::cos(turn);
      const double ra = raDeg + r * std::sin(turn) / std::cos(dec * std::numbers::pi / 180);
      stars_.push_back({cometpos::sky::CatalogueId::tycho2, 0,
                        {5700, static_cast<int>(i / 3 + 1), static_cast<int>(i % 3 + 1)}, ra, dec, 0, 0, v});
    }
  }
  cometpos::sky::CatalogueId id() const override { return cometpos::sky::CatalogueId::tycho2; }
  void starsInCap(const cometpos::sky::SkyCap& cap, double magLimit,
                  std::vector<cometpos::sky::RegionStar>& into) const override {
    constexpr double kDeg = std::numbers::pi / 180;
    for (const auto& s : stars_) {
      if (s.vMag <= magLimit && cometpos::sky::capContains(cap, s.raJ2000Deg * kDeg, s.decJ2000Deg * kDeg)) {
        into.push_back(s);
      }
    }
  }
  std::size_t countToStep(int k) const override {
    std::size_t n = 0;
    for (const auto& s : stars_) n += s.vMag <= cometpos::sky::starCountStepMag(k);
    return n;
  }
  double largestProperMotionMasYr() const override { return 0; }

 private:
  std::vector<cometpos::sky::RegionStar> stars_;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace cometpos;
  using namespace cometpos::chart;
  if (argc != 2) {
    std::cerr << "usage: chart_samples DIR\n";
    return 2;
  }
  const std::string dir = argv[1];
  const std::string chart = finderChartSvg(samples::track(120, 70, 12, 40, 30), samples::chartOptions());
  const std::string year = finderChartSvg(samples::track(366, 40, -20, 60, 40), samples::chartOptions());
  const std::string pole = finderChartSvg(samples::track(60, 10, 84, 200, 4), samples::chartOptions());
  ChartOptions telescopicOptions = samples::chartOptions();
  telescopicOptions.fieldDeg = 3;
  telescopicOptions.fov = FieldOfView{40, 40, false};
  telescopicOptions.view = ChartView::mirrored;
  const std::string telescopic = finderChartSvg(samples::track(20, 148.5, 68.8, 1.5, 0.6), telescopicOptions);
  // For the label check: a crowded Milky Way field (Scutum, 5 degrees, to
  // V 12, Hipparcos and made-up stars as many as Tycho-2's there) and a 50
  // degree field, each in the three views with the radius of a V 9 star's
  // disc.
  const CrowdedStars crowdedStars(279.5, -6.5);
  const cometpos::sky::SkyCatalogues crowdedCatalogues{{&cometpos::sky::hipparcosCatalogue(), &crowdedStars}};
  ChartOptions crowdedOptions = samples::chartOptions();
  crowdedOptions.fieldDeg = 5;
  crowdedOptions.starMag = 12;
  crowdedOptions.catalogues = &crowdedCatalogues;
  const std::string crowded = finderChartSvg(samples::track(48, 279.5, -6.5, 2, 1), crowdedOptions);
  crowdedOptions.view = ChartView::mirrored;
  const std::string crowdedMirrored = finderChartSvg(samples::track(48, 279.5, -6.5, 2, 1), crowdedOptions);
  crowdedOptions.view = ChartView::inverted;
  const std::string crowdedInverted = finderChartSvg(samples::track(48, 279.5, -6.5, 2, 1), crowdedOptions);
  ChartOptions wideOptions = samples::chartOptions();
  wideOptions.fieldDeg = 50;
  const std::string wide = finderChartSvg(samples::track(60, 340, -28, 20, 8), wideOptions);
  wideOptions.view = ChartView::mirrored;
  const std::string wideMirrored = finderChartSvg(samples::track(60, 340, -28, 20, 8), wideOptions);
  wideOptions.view = ChartView::inverted;
  const std::string wideInverted = finderChartSvg(samples::track(60, 340, -28, 20, 8), wideOptions);
  const auto clearRadius = [](const std::string& svg) {
    const std::size_t at = svg.find("data-star-mag=\"") + 15;
    return std::to_string(starDiscRadius(9.0, std::stod(svg.substr(at, svg.find('"', at) - at))));
  };
  const std::string crowdedRadius = clearRadius(crowded), wideRadius = clearRadius(wide);
  GraphOptions graphOptions;
  graphOptions.titleLines = {"C/2026 A1 (Example)", "Brightness and elongation, 2026"};
  const std::string graph = brightnessGraphSvg(samples::graph(120), graphOptions);
  for (const auto& [name, text] : {std::pair{"chart.svg", &chart}, std::pair{"year.svg", &year}, std::pair{"pole.svg", &pole},
                                  std::pair{"telescopic.svg", &telescopic}, std::pair{"graph.svg", &graph},
                                  std::pair{"crowded.svg", &crowded}, std::pair{"crowded.r9", &crowdedRadius},
                                  std::pair{"crowded_mirrored.svg", &crowdedMirrored},
                                  std::pair{"crowded_mirrored.r9", &crowdedRadius},
                                  std::pair{"crowded_inverted.svg", &crowdedInverted},
                                  std::pair{"crowded_inverted.r9", &crowdedRadius},
                                  std::pair{"wide.svg", &wide}, std::pair{"wide.r9", &wideRadius},
                                  std::pair{"wide_mirrored.svg", &wideMirrored}, std::pair{"wide_mirrored.r9", &wideRadius},
                                  std::pair{"wide_inverted.svg", &wideInverted},
                                  std::pair{"wide_inverted.r9", &wideRadius}}) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out << *text;
    if (!out) {
      std::cerr << "chart_samples: cannot write " << dir << "/" << name << "\n";
      return 1;
    }
  }
  return 0;
}
