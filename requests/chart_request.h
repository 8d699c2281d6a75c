// What a command asks of a finder chart besides its track: the view, the
// field of view drawn at its centre, and the ranges its settings take.
// Plain data, for the command line too.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "timescale/instant.h"

namespace cometpos {

// The widest and narrowest field a chart shows, degrees across its width.
inline constexpr double kMinFieldDeg = 0.5;
inline constexpr double kMaxFieldDeg = 120.0;

// The faintest stars (V) and deep-sky objects a chart can show: the
// catalogues' limits (skydata/telescopic_catalogue.h).
inline constexpr double kMaxStarMag = 12.0;
inline constexpr double kMaxDsoMag = 15.0;

// How the sky is turned on the page, as an eyepiece shows it. With the
// stereographic plane point (X east, Y north) and the scale s, the pixel is
//   normal:   x = cx - s X, y = cy - s Y   (north up, east left: the sky
//             as the eye, binoculars and a finder with an erecting prism
//             show it)
//   mirrored: x = cx + s X, y = cy - s Y   (north up, east right: a star
//             diagonal)
//   inverted: x = cx + s X, y = cy + s Y   (south up, east right: turned
//             180 degrees, a Newtonian or a refractor without diagonal)
enum class ChartView { normal, mirrored, inverted };

// The views' names as --view writes them, in the order of the enum.
inline constexpr std::string_view kChartViewNames[] = {"normal", "mirrored", "inverted"};

// The same for the command line's table of options (its choices of --view).
inline constexpr std::string_view kChartViewChoices = "normal|mirrored|inverted";
consteval bool viewChoicesAreTheNames() {
  std::string_view rest = kChartViewChoices;
  for (const std::string_view name : kChartViewNames) {
    if (rest.substr(0, name.size()) != name) return false;
    rest.remove_prefix(name.size());
    if (!rest.empty() && rest.front() == '|') rest.remove_prefix(1);
  }
  return rest.empty();
}
static_assert(viewChoicesAreTheNames());

inline constexpr std::string_view chartViewName(ChartView view) {
  return kChartViewNames[static_cast<int>(view)];
}

// The signs of the pixel's offsets from the centre: x = cx + xSign s X,
// y = cy + ySign s Y.
inline constexpr double viewXSign(ChartView view) { return view == ChartView::normal ? -1.0 : 1.0; }
inline constexpr double viewYSign(ChartView view) { return view == ChartView::inverted ? 1.0 : -1.0; }

// An eyepiece's or a camera's field drawn at the chart's centre: a circle
// of widthArcmin across, or a rectangle widthArcmin (east-west) by
// heightArcmin (north-south), its sides along the centre's meridian and
// parallel, or turned by positionAngleDeg (its height's direction from
// north through east, as a camera's angle is given).
struct FieldOfView {
  double widthArcmin = 0;
  double heightArcmin = 0;  // the width again for a circle
  bool rectangle = false;
  double positionAngleDeg = 0;  // a rectangle's; 0 for a circle
};

// The rectangle's (or circle's) extent east-west and north-south, arc-minutes.
inline void fovExtentArcmin(const FieldOfView& fov, double& eastWest, double& northSouth) {
  const double height = fov.rectangle ? fov.heightArcmin : fov.widthArcmin;
  const double pa = fov.rectangle ? fov.positionAngleDeg * 3.14159265358979323846 / 180 : 0.0;
  const double c = pa == 0 ? 1.0 : std::fabs(std::cos(pa)), s = pa == 0 ? 0.0 : std::fabs(std::sin(pa));
  eastWest = fov.widthArcmin * c + height * s;
  northSouth = fov.widthArcmin * s + height * c;
}

// The sizes --fov takes, arc-minutes.
inline constexpr double kMinFovArcmin = 1.0;
inline constexpr double kMaxFovArcmin = 1800.0;

// An observer's estimate drawn on a brightness graph (--observations): its
// instant (drawn on the graph's scale), its magnitude, and what the fit made
// of it.
struct GraphObservation {
  Instant at;
  double magnitude = 0.0;
  long line = 0;           // the observation file's line
  std::string status;      // "used", "rejected", "not-seen" (an upper limit)
};

}  // namespace cometpos
