#include "chart/finder_chart.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart/chart_frame.h"
#include "chart/chart_labels.h"
#include "chart/chart_selection.h"
#include "chart/chart_text.h"
#include "chart/svg_page.h"
#include "chart/svg_writer.h"

namespace cometpos::chart {

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// Colours: black stars on white, for the printer.
constexpr const char* kGridColour = "#c8ccd4";
constexpr const char* kGridLabelColour = "#555b66";
constexpr const char* kFigureColour = "#8fb3dd";
constexpr const char* kNameColour = "#5a76a8";
constexpr const char* kTrackColour = "#d0202a";

// Everything a chart shows, placed: the framing, the selection and the
// labels, ready to be written.
struct ChartContents {
  ChartPage page;
  ChartFrame frame;
  double limitingMag;  // V, the faintest stars drawn
  FrameGrid grid;
  PixelRuns figures;
  std::vector<FrameStar> stars;
  std::vector<std::optional<Pixel>> trackPixels;
  std::vector<TrackMark> marks;
  std::vector<PlacedText> names;
  std::vector<PlacedText> gridLabels;
};

// Frames the track, selects what enters the frame and lays out the labels:
// the marks first, then the names clear of them, the grid's labels apart.
ChartContents chartContents(const std::vector<TrackPoint>& track, const ChartOptions& options) {
  const double limitingMag = std::clamp(std::isfinite(options.limitingMag) ? options.limitingMag : 6.5, -2.0, 6.5);
  ChartContents c{layoutChartPage(clampedPage(options.widthPx, options.heightPx), options.titleLines),
                  {}, limitingMag, {}, {}, {}, {}, {}, {}, {}};
  c.frame = frameForTrack(track, c.page.frame, options.fieldDeg);
  c.grid = gridOfFrame(c.frame);
  c.figures = constellationFiguresNearFrame(c.frame);
  c.stars = starsInFrame(c.frame, limitingMag);
  c.trackPixels = trackPixels(c.frame, track);
  c.marks = layoutTrackMarks(track, c.trackPixels, c.frame);
  LabelSpace space;
  for (const TrackMark& m : c.marks) space.take(m.box);
  c.names = layoutConstellationNames(constellationNamesInFrame(c.frame), c.frame, space);
  c.gridLabels = layoutGridLabels(c.grid, c.frame);
  return c;
}

// Path data "Mx,yLx,y..." of the runs, one space between runs, appended.
void appendPathData(std::string& out, const PixelRuns& runs) {
  for (std::size_t k = 0; k < runs.starts.size(); ++k) {
    const std::size_t end = k + 1 < runs.starts.size() ? runs.starts[k + 1] : runs.points.size();
    if (!out.empty()) out += ' ';
    for (std::size_t i = runs.starts[k]; i < end; ++i) {
      out += i == runs.starts[k] ? 'M' : 'L';
      appendCoordinate(out, runs.points[i].x);
      out += ',';
      appendCoordinate(out, runs.points[i].y);
    }
  }
}

// A star's disc radius, px: 0.9 at the limit, 0.8 more a magnitude brighter, at most 7.5.
double starRadius(double mag, double limitingMag) { return std::clamp(0.9 + 0.8 * (limitingMag - mag), 0.9, 7.5); }

// The root with the projection's hooks, the title element, the frame's
// clip path and the white page.
void writeHead(SvgWriter& svg, const ChartContents& c) {
  const ChartFrame& frame = c.frame;
  const SvgAttribute hooks[] = {{"data-projection", "stereographic"},
                                {"data-ra0-deg", SvgValue::exact(frame.centre.raRad / kDeg)},
                                {"data-dec0-deg", SvgValue::exact(frame.centre.decRad / kDeg)},
                                {"data-cx", SvgValue::exact(frame.cx)},
                                {"data-cy", SvgValue::exact(frame.cy)},
                                {"data-scale", SvgValue::exact(frame.scale)}};
  openSvgRoot(svg, c.page.size, hooks);
  svg.textElement("title", {}, c.page.titleLines.empty() ? std::string("Finder chart") : c.page.titleLines.front());
  const Box& f = frame.box;
  svg.open("defs");
  svg.open("clipPath", {{"id", "frame-clip"}});
  svg.empty("rect", {{"x", f.left}, {"y", f.top}, {"width", f.right - f.left}, {"height", f.bottom - f.top}});
  svg.close();
  svg.close();
  svg.empty("rect", {{"x", 0}, {"y", 0}, {"width", c.page.size.widthPx}, {"height", c.page.size.heightPx},
                     {"fill", "#ffffff"}});
}

// The grid, the constellation figures and names, and the stars.
void writeSky(SvgWriter& svg, const ChartContents& c) {
  std::string grid;
  appendPathData(grid, c.grid.meridianRuns);
  grid += ' ';
  std::string parallels;
  appendPathData(parallels, c.grid.parallelRuns);
  grid += parallels;
  svg.empty("path", {{"class", "grid"}, {"d", grid}, {"fill", "none"}, {"stroke", kGridColour}, {"stroke-width", 0.7}});

  std::string figures;
  appendPathData(figures, c.figures);
  svg.empty("path", {{"class", "constellation-lines"},
                     {"d", figures},
                     {"fill", "none"},
                     {"stroke", kFigureColour},
                     {"stroke-width", 1.1},
                     {"stroke-linecap", "round"}});

  svg.open("g", {{"class", "constellation-names"},
                 {"fill", kNameColour},
                 {"font-size", kNameFontPx},
                 {"font-style", "italic"},
                 {"text-anchor", "middle"},
                 {"letter-spacing", kNameLetterSpacingPx}});
  for (const PlacedText& name : c.names) svg.textElement("text", {{"x", name.x}, {"y", name.y}}, name.text);
  svg.close();

  svg.open("g", {{"class", "stars"}, {"fill", "#000000"}, {"stroke", "#ffffff"}, {"stroke-width", 0.6}});
  for (const FrameStar& star : c.stars) {
    svg.empty("circle", {{"class", "star"},
                         {"data-hr", star.hr},
                         {"cx", star.at.x},
                         {"cy", star.at.y},
                         {"r", starRadius(star.vMag, c.limitingMag)}});
  }
  svg.close();
}

// The track through every point (a point that cannot be placed breaks it),
// its marks and their labels.
void writeTrack(SvgWriter& svg, const ChartContents& c, const std::vector<TrackPoint>& track) {
  std::string points;
  const auto flushTrack = [&] {
    if (points.empty()) return;
    svg.empty("polyline", {{"class", "track"},
                           {"points", points},
                           {"fill", "none"},
                           {"stroke", kTrackColour},
                           {"stroke-width", 1.8},
                           {"stroke-linejoin", "round"}});
    points.clear();
  };
  for (const auto& p : c.trackPixels) {
    if (!p) {
      flushTrack();
      continue;
    }
    appendPoint(points, p->x, p->y);
  }
  flushTrack();

  svg.open("g", {{"class", "track-marks"}, {"fill", kTrackColour}, {"stroke", "#ffffff"}, {"stroke-width", 0.8}});
  for (const TrackMark& m : c.marks) {
    svg.empty("circle",
              {{"class", "track-mark"}, {"data-date", track[m.index].label}, {"cx", m.at.x}, {"cy", m.at.y}, {"r", 3.2}});
  }
  svg.close();
  svg.open("g", {{"class", "track-labels"},
                 {"fill", "#7a0f16"},
                 {"font-size", kMarkFontPx},
                 {"stroke", "#ffffff"},
                 {"stroke-width", 2.5},
                 {"paint-order", "stroke"}});
  for (const TrackMark& m : c.marks) {
    svg.textElement("text", {{"class", "mark-label"}, {"x", m.labelX}, {"y", m.labelY}, {"text-anchor", m.anchor}},
                    m.dateText);
    if (!m.magnitudeText.empty()) {
      svg.textElement("text",
                      {{"class", "mark-label"},
                       {"x", m.labelX},
                       {"y", m.labelY + kMarkFontPx * 1.1},
                       {"text-anchor", m.anchor}},
                      m.magnitudeText);
    }
  }
  svg.close();
}

// The frame's border and the grid's labels around it.
void writeFrame(SvgWriter& svg, const ChartContents& c) {
  const Box& f = c.frame.box;
  svg.empty("rect", {{"class", "frame"},
                     {"x", f.left},
                     {"y", f.top},
                     {"width", f.right - f.left},
                     {"height", f.bottom - f.top},
                     {"fill", "none"},
                     {"stroke", "#000000"},
                     {"stroke-width", 1.2}});
  svg.open("g", {{"class", "grid-labels"}, {"fill", kGridLabelColour}, {"font-size", kGridFontPx}});
  for (const PlacedText& label : c.gridLabels) {
    svg.textElement("text", {{"x", label.x}, {"y", label.y}, {"text-anchor", label.anchor}}, label.text);
  }
  svg.close();
}

// The title lines and the line of field and magnitudes.
void writeTitle(SvgWriter& svg, const ChartContents& c) {
  const std::vector<std::string>& lines = c.page.titleLines;
  const double margin = ChartPage::kMarginPx, first = ChartPage::kTitleFirstPx, other = ChartPage::kTitleOtherPx;
  double y = margin;
  svg.open("g", {{"class", "title"}, {"fill", "#000000"}});
  for (std::size_t i = 0; i < lines.size(); ++i) {
    y += i == 0 ? first : other * 1.35;
    svg.textElement("text",
                    {{"x", margin}, {"y", y}, {"font-size", i == 0 ? first : other}, {"font-weight", i == 0 ? "bold" : "normal"}},
                    lines[i]);
    if (i == 0) y += first * 0.25;
  }
  y += other * 1.35;
  const ChartFrame& frame = c.frame;
  const std::string info = "Field " + fixedText(frame.fieldDeg, 1) + "\u00b0 \u00d7 " +
                           fixedText(frame.fieldHeightDeg, 1) + "\u00b0 centred on RA " +
                           raLabelText(frame.centre.raRad / kDeg, true) + ", Dec " +
                           decLabelText(frame.centre.decRad / kDeg) + " (J2000) \u00b7 stars to magnitude " +
                           fixedText(c.limitingMag, 1) + " \u00b7 north up, east left \u00b7 stereographic";
  svg.textElement("text", {{"x", margin}, {"y", y}, {"font-size", other}, {"fill", "#333333"}}, info);
  svg.close();
}

// The legend below the frame: star discs by magnitude, then the track and
// the figures.
void writeLegend(SvgWriter& svg, const ChartContents& c) {
  const double legendY = c.page.legendY, limitingMag = c.limitingMag;
  svg.open("g", {{"class", "legend"}, {"font-size", 11}, {"fill", "#000000"}});
  double x = c.frame.box.left;
  svg.textElement("text", {{"x", x}, {"y", legendY + 4}}, "Magnitude");
  x += 66;
  for (int mag = static_cast<int>(std::ceil(limitingMag - 7)); mag <= static_cast<int>(std::floor(limitingMag)); ++mag) {
    if (mag < -1) continue;
    const double r = starRadius(mag, limitingMag);
    x += r;
    svg.empty("circle", {{"class", "legend-star"}, {"cx", x}, {"cy", legendY}, {"r", r}, {"stroke", "#ffffff"}, {"stroke-width", 0.6}});
    x += r + 3;
    svg.textElement("text", {{"x", x}, {"y", legendY + 4}}, std::to_string(mag));
    x += 18;
  }
  x += 24;
  svg.empty("line", {{"x1", x}, {"y1", legendY}, {"x2", x + 34}, {"y2", legendY}, {"stroke", kTrackColour}, {"stroke-width", 1.8}});
  svg.empty("circle", {{"cx", x + 17}, {"cy", legendY}, {"r", 3.2}, {"fill", kTrackColour}});
  svg.textElement("text", {{"x", x + 42}, {"y", legendY + 4}}, "comet track, dated positions");
  x += 42 + textWidthPx("comet track, dated positions", 11) + 24;
  svg.empty("line", {{"x1", x}, {"y1", legendY}, {"x2", x + 30}, {"y2", legendY}, {"stroke", kFigureColour}, {"stroke-width", 1.1}});
  svg.textElement("text", {{"x", x + 38}, {"y", legendY + 4}}, "constellation figures");
  svg.close();
}

}  // namespace

std::string finderChartSvg(const std::vector<TrackPoint>& track, const ChartOptions& options) {
  const ChartContents contents = chartContents(track, options);
  SvgWriter svg;
  writeHead(svg, contents);
  svg.open("g", {{"clip-path", "url(#frame-clip)"}});
  writeSky(svg, contents);
  writeTrack(svg, contents, track);
  svg.close();  // clip
  writeFrame(svg, contents);
  writeTitle(svg, contents);
  writeLegend(svg, contents);
  return svg.finish();
}

}  // namespace cometpos::chart
