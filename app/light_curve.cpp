// The light curve of a fit: observers' estimates reduced to unit distance
// from the Earth (m - 5 log10 delta) against log10 r or the date, with the
// fitted laws and the element file's.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/commands.h"
#include "brightness/fit_report.h"
#include "calendar/civil_date.h"
#include "chart/chart_text.h"
#include "chart/graph_parts.h"
#include "chart/svg_page.h"
#include "chart/svg_writer.h"

namespace cometpos {

namespace {

// The panel inside the page is 880 by 470 pixels; the 110 above it hold the title and the legend,
// the 60 below it the tick labels and the axis name.
constexpr double kWidthPx = 1000, kHeightPx = 640;
constexpr double kLeftPx = 90, kRightPx = 970, kTopPx = 110, kBottomPx = 580;
// The most vertices of a law's line against the date.
constexpr std::size_t kLawVertices = 400;

struct Mark {
  // Points into fit.records, so a mark must not outlive the fit it was made from.
  const brightness::FittedRecord* record;
  double x, y;  // log10 r or UT days; reduced magnitude
};

// The blue of the used estimates is also that of the fitted laws' lines; statuses without a case
// of their own fall to grey.
const char* markColour(brightness::RecordStatus status) {
  switch (status) {
    case brightness::RecordStatus::used: return "#1f5fbf";
    case brightness::RecordStatus::rejected: return "#d62728";
    default: return "#8c8c8c";
  }
}

}  // namespace

// Collects the marks first, since the axes, the ticks and the laws' lines are all derived from
// them. What is written later lies on top in SVG, hence the order: background, grid, laws, legend,
// estimates.
std::string lightCurveSvg(const brightness::ObservationFit& fit, const icq::File& observations,
                          const CometRecord& comet, bool againstTime) {
  using brightness::RecordStatus;
  std::vector<Mark> marks;
  for (const brightness::FittedRecord& fitted : fit.records) {
    const icq::Record& record = observations.records[fitted.index];
    const bool drawn = fitted.status == RecordStatus::used || fitted.status == RecordStatus::rejected ||
                       fitted.status == RecordStatus::notSeen;
    // The distance from the Sun is required against the date too: lawPoints takes log10 r from the
    // marks there and dereferences it without a test.
    if (!drawn || !record.magnitude || !fitted.deltaAu || !fitted.rAu) continue;
    // An estimate of 10.0 at 2 AU from the Earth becomes 10.0 - 5 log10 2 = 8.49; at 0.5 AU it
    // becomes 11.51.
    marks.push_back({&fitted, againstTime ? record.date.days : std::log10(*fitted.rAu),
                     *record.magnitude - 5.0 * std::log10(*fitted.deltaAu)});
  }
  // The axes: the marks' span with a margin; the magnitudes increase downwards.
  double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = -HUGE_VAL, y1 = HUGE_VAL;
  // y0 collects the largest magnitude, the bottom of the panel, and y1 the smallest, the top;
  // their starting infinities are therefore the reverse of x0's and x1's.
  for (const Mark& m : marks) {
    x0 = std::min(x0, m.x), x1 = std::max(x1, m.x);
    y0 = std::max(y0, m.y), y1 = std::min(y1, m.y);
  }
  // Without marks the bounds are still infinite and px and py would give no usable number, so a
  // fixed range stands in.
  if (marks.empty()) x0 = -0.5, x1 = 1.0, y0 = 15.0, y1 = 0.0;
  // The least margins keep the spans above zero when there is one mark or all share a value: px
  // and py divide by them. A single mark gets an axis 2 days or 0.02 in log10 r wide, and 1
  // magnitude high.
  const double xMargin = std::max((x1 - x0) * 0.04, againstTime ? 1.0 : 0.01);
  const double yMargin = std::max((y0 - y1) * 0.06, 0.5);
  x0 -= xMargin, x1 += xMargin, y0 += yMargin, y1 -= yMargin;
  const auto px = [&](double x) { return kLeftPx + (x - x0) / (x1 - x0) * (kRightPx - kLeftPx); };
  // Both differences are negative, so the quotient runs from 0 at the bottom to 1 at the top. With
  // y0 = 12 and y1 = 8, magnitude 9 gives 0.75 and lands at 580 - 352.5 = 227.5.
  const auto py = [&](double y) { return kBottomPx - (y - y0) / (y1 - y0) * (kBottomPx - kTopPx); };

  chart::SvgWriter svg;
  const std::string xName = againstTime ? "date_ut_days" : "log10_r";
  // The exact bounds and the panel's edges in pixels are enough for a reader of the SVG to turn a
  // circle's position back into its values.
  const chart::SvgAttribute hooks[] = {{"class", "light-curve"},
                                       {"data-x-axis", xName},
                                       {"data-y-axis", "reduced_mag"},
                                       {"data-x0", chart::SvgValue::exact(x0)},
                                       {"data-x1", chart::SvgValue::exact(x1)},
                                       {"data-y0", chart::SvgValue::exact(y0)},
                                       {"data-y1", chart::SvgValue::exact(y1)},
                                       {"data-left", kLeftPx},
                                       {"data-right", kRightPx},
                                       {"data-top", kTopPx},
                                       {"data-bottom", kBottomPx}};
  chart::openSvgRoot(svg, {kWidthPx, kHeightPx}, hooks);
  svg.empty("rect", {{"x", 0.0}, {"y", 0.0}, {"width", kWidthPx}, {"height", kHeightPx}, {"fill", "#ffffff"}});
  std::vector<std::string> title = {comet.name, std::string("light curve: m - 5 log10 delta against ") +
                                                    (againstTime ? "the date (UT)" : "log10 r") +
                                                    "; estimates of the observers' archives ICQ, COBS"};
  for (const brightness::FitSegment& segment : fit.segments) {
    if (segment.law.solved) title.push_back("fitted (" + segment.name + "): " + brightness::fittedLawText(segment, fit.observers));
  }
  chart::drawTitle(svg, chart::graphTitleLines(title));
  // The value axis, and the other one's ticks.
  const chart::Panel panel{kLeftPx, kTopPx, kRightPx, kBottomPx, y0, y1};
  chart::drawValueAxis(svg, panel, chart::niceStep(y0 - y1, 8), "", "m - 5 log10 delta");
  svg.open("g", {{"class", "x-axis"}, {"font-size", chart::GraphLayout::kTickFontPx}, {"fill", "#333333"}});
  svg.empty("rect", {{"x", kLeftPx}, {"y", kTopPx}, {"width", kRightPx - kLeftPx}, {"height", kBottomPx - kTopPx},
                     {"fill", "none"}, {"stroke", "#333333"}, {"stroke-width", 0.8}});
  // Against the date a step is at least a day, because the labels show whole dates and a finer
  // step would repeat them.
  const double step = againstTime ? std::max(1.0, chart::niceStep(x1 - x0, 8)) : chart::niceStep(x1 - x0, 8);
  // The number of the first multiple of the step inside the axis: x0 = -0.13 with a step of 0.1
  // gives ceil(-1.3) = -1, a tick at -0.1.
  const double first = std::ceil(x0 / step);
  // Ticks are multiplied out from k rather than summed, so rounding does not build up; the limit
  // of 100 ends the loop whatever the step.
  for (int k = 0; k < 100 && (first + k) * step <= x1; ++k) {
    const double x = (first + k) * step;
    svg.empty("line", {{"x1", px(x)}, {"y1", kTopPx}, {"x2", px(x)}, {"y2", kBottomPx}, {"stroke", chart::kGridColour},
                       {"stroke-width", 0.7}});
    svg.textElement("text", {{"x", px(x)}, {"y", kBottomPx + 16}, {"text-anchor", "middle"}},
                    againstTime ? formatIsoDate(std::floor(x)) : chart::fixedText(x, step < 0.1 ? 2 : 1));
  }
  svg.textElement("text", {{"x", (kLeftPx + kRightPx) / 2}, {"y", kBottomPx + 40}, {"text-anchor", "middle"},
                           {"font-size", 12}},
                  againstTime ? "date (UT)" : "log10 r (AU)");
  svg.close();
  // The laws: the fitted ones over their segments, the file's over all.
  const auto lawPoints = [&](double h, double n, double from, double to) {
    std::string points;
    std::vector<std::pair<double, double>> at;  // x, log10 r
    // Against the date the law needs r at that date, which is known here only at the marks, so
    // they supply the vertices; a range of dates without marks gives an empty string.
    if (againstTime) {
      for (const Mark& m : marks) {
        const double date = observations.records[m.record->index].date.days;
        if (date >= from && date <= to) at.push_back({date, std::log10(*m.record->rAu)});
      }
      // A polyline joins its points in the order given, so they must run by date.
      std::sort(at.begin(), at.end());
      if (at.size() > kLawVertices) {
        std::vector<std::pair<double, double>> fewer;
        // Picks evenly spaced indices and keeps both ends: of 1000 points, i = 0 takes 0, i = 1
        // takes 999 / 399 = 2, and i = 399 takes 999.
        for (std::size_t i = 0; i < kLawVertices; ++i) fewer.push_back(at[i * (at.size() - 1) / (kLawVertices - 1)]);
        at = std::move(fewer);
      }
    } else {
      // Against log10 r the law is a straight line, so its two ends suffice.
      at = {{from, from}, {to, to}};
    }
    for (const auto& [x, logR] : at) {
      // A steep law could run to huge coordinates; values are held within 100 magnitudes of the
      // axis bounds.
      const double y = std::clamp(h + 2.5 * n * logR, y1 - 100.0, y0 + 100.0);
      chart::appendPoint(points, px(x), py(y));
    }
    return points;
  };
  svg.open("g", {{"class", "laws"}});
  for (const brightness::FitSegment& segment : fit.segments) {
    if (!segment.law.solved) continue;
    // Against log10 r the range starts inside out, to be narrowed to the segment's own marks
    // below.
    double from = againstTime ? segment.from.days : HUGE_VAL, to = againstTime ? segment.to.days : -HUGE_VAL;
    if (!againstTime) {
      for (const Mark& m : marks) {
        // The segment's index comes from its address within fit.segments, so the loop must go by
        // reference: a copy would have an unrelated address.
        if (m.record->segment != &segment - fit.segments.data()) continue;
        from = std::min(from, m.x), to = std::max(to, m.x);
      }
      // No mark belongs to this segment: the range is still inside out.
      if (from > to) continue;
    }
    const std::string points = lawPoints(segment.law.h, segment.law.n, from, to);
    if (points.empty()) continue;
    svg.empty("polyline", {{"class", "law"}, {"data-source", "fit"}, {"data-segment", segment.name},
                           {"data-h", chart::SvgValue::exact(segment.law.h)}, {"data-n", chart::SvgValue::exact(segment.law.n)},
                           {"points", points}, {"fill", "none"}, {"stroke", "#1f5fbf"}, {"stroke-width", 2.0}});
  }
  if (comet.absoluteMagnitude && comet.slope && !marks.empty()) {
    const double h = static_cast<double>(*comet.absoluteMagnitude), n = static_cast<double>(*comet.slope);
    const std::string points = lawPoints(h, n, againstTime ? x0 : x0, againstTime ? x1 : x1);
    if (!points.empty()) {
      svg.empty("polyline", {{"class", "law"}, {"data-source", "file"}, {"data-h", chart::SvgValue::exact(h)},
                             {"data-n", chart::SvgValue::exact(n)}, {"points", points}, {"fill", "none"},
                             {"stroke", "#ff7f0e"}, {"stroke-width", 1.6}, {"stroke-dasharray", "6 4"}});
    }
  }
  svg.close();
  // The legend, at the top right above the panel.
  svg.open("g", {{"class", "legend"}, {"font-size", 11.0}, {"fill", "#333333"}});
  const struct {
    const char* text;
    RecordStatus status;
  } legend[] = {{"used", RecordStatus::used}, {"rejected", RecordStatus::rejected},
                {"not seen (upper limit)", RecordStatus::notSeen}};
  // The entries stand at fixed offsets with no measuring of text: circles at 550, 620 and 690,
  // then the lines from 825 and 887. A longer label needs the steps after it widened.
  double lx = kRightPx - 420;
  for (const auto& entry : legend) {
    const bool filled = entry.status == RecordStatus::used;
    svg.empty("circle", {{"cx", lx}, {"cy", kTopPx - 12}, {"r", 3.0}, {"fill", filled ? markColour(entry.status) : "none"},
                         {"stroke", markColour(entry.status)}});
    svg.textElement("text", {{"x", lx + 7}, {"y", kTopPx - 8}}, entry.text);
    lx += entry.status == RecordStatus::notSeen ? 135 : 70;
  }
  svg.empty("line", {{"x1", lx}, {"y1", kTopPx - 12}, {"x2", lx + 18}, {"y2", kTopPx - 12}, {"stroke", "#1f5fbf"},
                     {"stroke-width", 2.0}});
  svg.textElement("text", {{"x", lx + 22}, {"y", kTopPx - 8}}, "fitted");
  svg.empty("line", {{"x1", lx + 62}, {"y1", kTopPx - 12}, {"x2", lx + 80}, {"y2", kTopPx - 12}, {"stroke", "#ff7f0e"},
                     {"stroke-width", 1.6}, {"stroke-dasharray", "6 4"}});
  svg.textElement("text", {{"x", lx + 84}, {"y", kTopPx - 8}}, "the file's");
  svg.close();
  // The estimates: used filled, rejected as red rings, upper limits grey.
  svg.open("g", {{"class", "observations"}});
  for (const Mark& m : marks) {
    const RecordStatus status = m.record->status;
    const char* colour = markColour(status);
    const bool filled = status == RecordStatus::used;
    // data-line carries the observation's line number, which ties a circle to its record.
    svg.empty("circle", {{"class", "obs"}, {"data-line", static_cast<int>(observations.records[m.record->index].line)},
                         {"data-status", brightness::statusName(status)}, {"cx", px(m.x)}, {"cy", py(m.y)},
                         {"r", status == RecordStatus::used ? 2.2 : 3.0}, {"fill", filled ? colour : "none"},
                         {"stroke", colour}, {"stroke-width", 1.0}});
  }
  svg.close();
  return svg.finish();
}

}  // namespace cometpos
