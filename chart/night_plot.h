#pragma once
// The night's altitudes: comets' and the Moon's apparent altitudes against
// UT through one night, the twilights shaded, the minimum altitude and the
// observing windows marked, as an SVG document.
#include <cstddef>
#include <string>
#include <vector>

#include "timescale/instant.h"

namespace cometpos::chart {

// A body's apparent altitude at a time, degrees.
struct AltitudePoint {
  UtDays at;
  double altitudeDeg;
};

// A stretch of UT.
struct TimeSpan {
  UtDays start, end;
};

// A comet's curve: its name (untrusted text), its altitudes in time order
// (a point whose altitude or time is not finite breaks the curve) and its
// observing windows.
struct AltitudeCurve {
  std::string name;
  std::vector<AltitudePoint> points;
  std::vector<TimeSpan> windows;
};

// How dark the sky is: the Sun in civil, nautical or astronomical twilight,
// or below -18° (night).
enum class TwilightLevel { civil, nautical, astronomical, night };

struct TwilightShade {
  TimeSpan span;
  TwilightLevel level;
};

// A labelled time of a second axis (the local clock), at its UT.
struct TimeTick {
  UtDays at;
  std::string label;  // "21:00" (untrusted text)
};

// The most comets the night's pictures draw (the night's plot and the
// nights' graph): the first ten of the list.
inline constexpr std::size_t kMostPlottedComets = 10;

struct NightPlot {
  // Title lines (untrusted text: replaced, escaped, cut at 140 characters,
  // at most 4 shown).
  std::vector<std::string> titleLines;
  UtDays t0 = UtDays(0.0), t1 = UtDays(1.0);  // the time axis's ends (t1 after t0)
  std::vector<TwilightShade> twilights;
  std::vector<AltitudeCurve> comets;  // at most 10 drawn, each in its colour
  std::vector<AltitudePoint> moon;    // empty: no Moon
  double minAltitudeDeg = 10.0;       // drawn as a line where it is on the axis
  std::vector<TimeTick> localTicks;   // a second time axis above; empty for none
  std::string localAxisName;          // its name ("local time, CEST"; untrusted text)
  double widthPx = 1123;              // the page, clamped to [400, 4000] x [300, 4000]
  double heightPx = 794;
};

// The picture, a complete SVG document (UTF-8). The altitude axis runs from
// 0° to 90°, the time axis from t0 to t1 (whole hours of UT
// ticked), both linear; the root <svg> carries the hooks a reader checks it
// by: data-t0 and data-t1 (the time axis's ends, ISO 8601 UT to the second
// with Z: "2024-10-14T23:00:00Z"), data-x0 and data-x1 (their pixels),
// data-alt0 and data-alt1 (0 and 90) and data-y0 and data-y1 (their
// pixels). Each comet is a <polyline class="altitude" data-name="NAME"> per
// run of points, one vertex a point; the Moon <polyline class="moon">; each
// twilight a <rect class="twilight" data-level="civil|nautical|astronomical|night"
// data-start data-end> as tall as the plot; the minimum altitude a <line
// class="min-alt" data-alt>; each window a <rect class="window" data-name
// data-start data-end> in a strip below the time axis. The curves and
// shades are clipped to the plot; the local ticks stand above it.
std::string nightPlotSvg(const NightPlot& plot);

// The colour of the k-th comet of the pictures (ten, then again).
const char* cometColour(std::size_t k);

}  // namespace cometpos::chart
