// Writes sample finder charts (four months, a year, by the north pole, a
// telescopic field of 3 degrees with an eyepiece's field in the mirrored
// view) and a brightness graph into a folder, for the render check in a
// browser: chart_samples DIR
#include <fstream>
#include <iostream>
#include <string>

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
  GraphOptions graphOptions;
  graphOptions.titleLines = {"C/2026 A1 (Example)", "Brightness and elongation, 2026"};
  const std::string graph = brightnessGraphSvg(samples::graph(120), graphOptions);
  for (const auto& [name, text] : {std::pair{"chart.svg", &chart}, std::pair{"year.svg", &year}, std::pair{"pole.svg", &pole},
                                  std::pair{"telescopic.svg", &telescopic}, std::pair{"graph.svg", &graph}}) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out << *text;
    if (!out) {
      std::cerr << "chart_samples: cannot write " << dir << "/" << name << "\n";
      return 1;
    }
  }
  return 0;
}
