// Writes sample finder charts (four months, a year, by the north pole, a
// telescopic field of 3 degrees with an eyepiece's field in the mirrored
// view) and a brightness graph into a folder, for the render check in a
// browser: chart_samples DIR
#include <fstream>
#include <iostream>
#include <string>

#include "chart/chart_symbols.h"
#include "sample_tracks.h"

int main(int argc, char** argv) {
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
  // V 12) and a 50 degree field, each in the three views with the radius of
  // a V 9 star's disc.
  ChartOptions crowdedOptions = samples::chartOptions();
  crowdedOptions.fieldDeg = 5;
  crowdedOptions.starMag = 12;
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
