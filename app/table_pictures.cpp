/*
 * Converts a table's rows into the point lists and options that finderChartSvg and
 * brightnessGraphSvg take, and returns their SVG text unchanged. Both public functions go the same
 * way: one point is pushed per row in row order, the options are filled from the command, then the
 * writer is called. Dates, title and approach times use the one scale rowScale returns, so a
 * picture does not mix TT and UT. The graph has a further step, which fills in the best altitudes
 * once the points exist and before they are drawn.
 */
#include "app/table_pictures.h"

#include <erfa.h>

#include <charconv>
#include <cmath>
#include <system_error>

#include "app/commands.h"
#include "approach/approach_report.h"
#include "calendar/civil_date.h"
#include "night/best_altitude.h"
#include "provenance/provenance.h"
#include "chart/brightness_graph.h"
#include "chart/finder_chart.h"
#include "text/printable.h"

namespace cometpos {

namespace {

// The time scale of the command's rows.
TimeScale rowScale(const TableCommand& command) {
  return command.range.scale;
}

// A row's date as the table writes it, "YYYY-MM-DDTHH:MM" or with ' ', on the scale.
std::string dateLabel(const Instant& at, TimeScale scale, char separator) {
  char text[32];
  // The call fills the buffer and returns the length, and both happen before the string is
  // constructed from them.
  return {text, formatIsoMinute(at, scale, separator, text)};
}

// A step as people say it: whole days, hours, minutes or seconds, else its
// days in the shortest text that reads back to them.
std::string stepText(double days) {
  const double seconds = days * 86400.0, whole = std::round(seconds);
  // A step such as 1/24 day may miss 3600 s by a rounding error, so anything within a microsecond
  // of a whole second counts as whole. The bounds send zero, negative and huge steps to the plain
  // form below and keep the cast to long long in range.
  if (std::fabs(seconds - whole) < 1e-6 && whole >= 1.0 && whole < 1e15) {
    const auto count = static_cast<long long>(whole);
    // The largest unit that divides evenly wins: 2 days is 172800 s and gives "2 days", 1.5 days
    // is 129600 s and gives "36 h", 90 s stays "90 s".
    if (count % 86400 == 0) return std::to_string(count / 86400) + (count == 86400 ? " day" : " days");
    if (count % 3600 == 0) return std::to_string(count / 3600) + " h";
    if (count % 60 == 0) return std::to_string(count / 60) + " min";
    return std::to_string(count) + " s";
  }
  // The shortest form of a double needs at most 24 characters, so 32 hold it and the error code
  // need not be checked.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, days).ptr;
  return std::string(text, end) + " days";
}

// The title lines both pictures begin with: the comet, the dates, where the
// elements come from.
std::vector<std::string> titleLines(const TableCommand& command, const CometRecord& comet,
                                    std::string_view elementsFile, const std::vector<EphemerisRow>& rows) {
  // The name has to come first, with or without rows: tablePlotSvg inserts its own line at index
  // 1.
  std::vector<std::string> lines = {comet.name};
  // front() and back() need at least one row; an empty table gets no dates line.
  if (!rows.empty()) {
    const double step = command.range.step;
    const TimeScale scale = rowScale(command);
    lines.push_back(dateLabel(rows.front().at, scale, ' ') + " to " + dateLabel(rows.back().at, scale, ' ') +
                    (scale == TimeScale::ut1 ? " UT" : " TT") +
                    ", every " + stepText(step) + ", " +
                    std::to_string(rows.size()) + (rows.size() == 1 ? " row" : " rows"));
  }
  lines.push_back(elementsSourceLine(comet, printableText(elementsFile)));
  return lines;
}

// Each point's best altitude in its night (night/best_altitude.h), the
// windows as --visible sets them (--min-alt, --sun-below), else the usual 10
// degrees and -12 degrees.
void bestAltitudeOfEachNight(std::vector<chart::GraphPoint>& points, const CometRecord& comet, const Site& site,
                             const std::optional<VisibleRows>& visible, const MotionSettings& motion) {
  NightSettings settings;
  if (visible) settings = {visible->minAltitudeDeg, visible->sunBelowDeg};
  const sky::CometBody body = nightBody(comet, motion);
  std::vector<Instant> instants;
  instants.reserve(points.size());
  for (const chart::GraphPoint& point : points) instants.push_back(point.at);
  const std::vector<std::optional<double>> best = night::bestAltitudeOfEachNight(site, body, instants, settings);
  // The instants were copied in the order of the points, so result k belongs to point k.
  for (std::size_t k = 0; k < points.size(); ++k) points[k].bestAltitudeDeg = best[k];
}

}  // namespace

std::string tableChartSvg(const TableCommand& command, const CometRecord& comet,
                          std::string_view elementsFile, const std::vector<EphemerisRow>& rows,
                          const std::vector<approach::CloseApproach>& approaches, const ChartStarSource& stars) {
  std::vector<chart::TrackPoint> track;
  track.reserve(rows.size());
  const TimeScale scale = rowScale(command);
  for (const EphemerisRow& row : rows) {
    // A row without a place stays in the track with NaN coordinates, so its date and m1 are kept
    // and the points still match the rows one to one.
    track.push_back({row.hasPlace ? row.raRad : NAN, row.hasPlace ? row.decRad : NAN,
                     dateLabel(row.at, scale, 'T'), row.m1});
  }
  chart::ChartOptions options;
  options.titleLines = titleLines(command, comet, elementsFile, rows);
  options.fieldDeg = command.pictures.fieldDeg;
  options.starMag = command.pictures.starMag;
  options.dsoMag = command.pictures.dsoMag;
  options.fov = command.pictures.fov;
  options.view = command.pictures.view;
  options.catalogues = stars.catalogues;
  options.starsNote = stars.note;
  // The Julian epoch of the first row's TT: JD 2451545.0 gives 2000.0, a date 3652.5 days later
  // 2010.0. Without rows the option keeps its default.
  if (!rows.empty()) options.starEpochJulianYears = eraEpj(rows.front().at.tt.jd1, rows.front().at.tt.jd2);
  for (const approach::CloseApproach& a : approaches) {
    if (a.end != approach::RangeEnd::none) continue;  // no approach: the closest at the range's start or end
    options.approaches.push_back({a.object.name,
                                  approach::approachTimeText(a, scale, ' ') + (scale == TimeScale::tt ? " TT" : " UT"),
                                  a.separationArcmin, a.positionAngleDeg, a.object.place.raRad,
                                  a.object.place.decRad});
  }
  return chart::finderChartSvg(track, options);
}

std::string tablePlotSvg(const TableCommand& command, const CometRecord& comet, std::string_view elementsFile,
                         const std::vector<EphemerisRow>& rows, const std::optional<Site>& site) {
  std::vector<chart::GraphPoint> points;
  points.reserve(rows.size());
  const TimeScale scale = rowScale(command);
  for (const EphemerisRow& row : rows) {
    // m1 is passed on even where the place is missing. The best altitude starts empty and stays so
    // unless the step further down fills it.
    points.push_back({row.at, dateLabel(row.at, scale, 'T'), row.m1, row.hasPlace ? row.elongationDeg : NAN,
                      std::nullopt});
  }
  chart::GraphOptions options;
  options.timeScale = scale;
  options.observations = command.pictures.observations;
  options.titleLines = titleLines(command, comet, elementsFile, rows);
  // The law of m1 when it is not the file's: fitted (--magnitude fit) or typed.
  const std::string m1 = !command.magnitude ? std::string("m1")
                         : !command.magnitude->fitted.empty() ? "m1 fitted: " + command.magnitude->fitted
                                                               : std::string("m1 of --magnitude");
  options.titleLines.insert(options.titleLines.begin() + 1,
                            site ? "Brightness (" + m1 + "), elongation from the Sun and the best altitude of each night"
                                 : "Brightness (" + m1 + ") and elongation from the Sun");
  if (site && command.engine == TableEngine::Precise) {
    bestAltitudeOfEachNight(points, comet, *site, command.visible, command.motion);
  }
  return chart::brightnessGraphSvg(points, options);
}

}  // namespace cometpos
