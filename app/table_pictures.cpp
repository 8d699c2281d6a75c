#include "app/table_pictures.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "calendar/civil_date.h"
#include "chart/brightness_graph.h"
#include "chart/finder_chart.h"
#include "text/printable.h"

namespace cometpos {

namespace {

// A row's date as the table writes it, "YYYY-MM-DDTHH:MM" or with ' '.
std::string dateLabel(double days, char separator) {
  char text[32];
  return {text, formatIsoMinute(days, separator, text)};
}

// The shortest text of a step in days that reads back to it.
std::string stepText(double days) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, days).ptr;
  return {text, end};
}

// The title lines both pictures begin with: the comet, the dates, where the
// elements come from.
std::vector<std::string> titleLines(const TableCommand& command, const CometRecord& comet,
                                    std::string_view elementsFile, const std::vector<EphemerisRow>& rows) {
  std::vector<std::string> lines = {comet.name};
  if (!rows.empty()) {
    const double step = command.range.step;
    lines.push_back(dateLabel(rows.front().days, ' ') + " to " + dateLabel(rows.back().days, ' ') +
                    " TT, every " + stepText(step) + (step == 1.0 ? " day" : " days") + ", " +
                    std::to_string(rows.size()) + (rows.size() == 1 ? " row" : " rows"));
  }
  lines.push_back("elements of J2000.0 from " + printableText(elementsFile) + ", reference " +
                  publishedIn(comet));
  return lines;
}

}  // namespace

std::string tableChartSvg(const TableCommand& command, const CometRecord& comet,
                          std::string_view elementsFile, const std::vector<EphemerisRow>& rows) {
  std::vector<chart::TrackPoint> track;
  track.reserve(rows.size());
  for (const EphemerisRow& row : rows) {
    track.push_back({row.hasPlace ? row.raRad : NAN, row.hasPlace ? row.decRad : NAN, dateLabel(row.days, 'T'),
                     row.m1});
  }
  chart::ChartOptions options;
  options.titleLines = titleLines(command, comet, elementsFile, rows);
  options.fieldDeg = command.pictures.fieldDeg;
  options.limitingMag = command.pictures.limitingMag;
  return chart::finderChartSvg(track, options);
}

std::string tablePlotSvg(const TableCommand& command, const CometRecord& comet,
                         std::string_view elementsFile, const std::vector<EphemerisRow>& rows) {
  std::vector<chart::GraphPoint> points;
  points.reserve(rows.size());
  for (const EphemerisRow& row : rows) {
    points.push_back({row.days, dateLabel(row.days, 'T'), row.m1, row.hasPlace ? row.elongationDeg : NAN,
                      std::nullopt});
  }
  chart::GraphOptions options;
  options.titleLines = titleLines(command, comet, elementsFile, rows);
  options.titleLines.insert(options.titleLines.begin() + 1, "Brightness (m1) and elongation from the Sun");
  return chart::brightnessGraphSvg(points, options);
}

}  // namespace cometpos
