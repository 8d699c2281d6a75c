/*
 * Lays out the finder chart's overlays as pixel geometry and label text for a drawing step to use.
 * Each layout function depends on its arguments alone, with no shared state, so they can be called
 * in any order. Sky lengths become pixels through the frame's scale and the stereographic tangent
 * formula, while sky directions come from projecting neighbouring places and comparing their
 * pixels. The scale bar, compass and approach list also return a box around what they occupy.
 */
#include "chart/chart_overlays.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart/chart_text.h"

namespace cometpos::chart {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kArcmin = kPi / 180.0 / 60.0;

// A length on the sky as the chart writes it: "30′", "2°", "2.5°".
std::string angleText(double arcmin) {
  // Whole values get no decimal and others one, so 90 becomes 1.5 and reads "1.5°", while 120
  // reads "2°".
  if (arcmin < 60) return fixedText(arcmin, std::round(arcmin) == arcmin ? 0 : 1) + "\u2032";
  const double deg = arcmin / 60;
  return fixedText(deg, std::round(deg) == deg ? 0 : 1) + "\u00b0";
}

// The page's length of a diameter of `arcmin` centred on the chart's centre.
double diameterPx(const ChartFrame& frame, double arcmin) {
  // The tangent matters for wide fields: 120° gives 4 tan 30° = 2.309 times the scale, where a
  // linear rule would give 2.094.
  return 2 * frame.scale * 2 * std::tan(arcmin * kArcmin / 4);
}

// The pixel directions of north and east on the sky at a pixel, unit
// vectors; nothing within 0.5 deg of a pole or where a place cannot be drawn.
std::optional<std::pair<Pixel, Pixel>> directionsAt(const ChartFrame& frame, Pixel at) {
  const SphericalPlace place = unprojectStereographic(frame.centre, planePointOf(frame, at));
  // Close to a pole the RA step below, divided by cos(dec), grows without bound and no longer
  // stands for a small move east.
  if (std::fabs(place.decRad) > kPi / 2 - 0.5 * kPi / 180) return std::nullopt;
  // Radians, about 20 arcseconds: short enough that the projected difference follows the local
  // direction. Its length cancels when the vectors are normalised.
  const double step = 1e-4;
  const auto here = pixelOf(frame, place.raRad, place.decRad);
  const auto north = pixelOf(frame, place.raRad, place.decRad + step);
  const auto east = pixelOf(frame, place.raRad + step / std::cos(place.decRad), place.decRad);
  if (!here || !north || !east) return std::nullopt;
  const auto unit = [&here](Pixel tip) {
    const double dx = tip.x - here->x, dy = tip.y - here->y, n = std::hypot(dx, dy);
    return Pixel{dx / n, dy / n};
  };
  return std::pair{unit(*north), unit(*east)};
}

}  // namespace

FovShape fovShape(const ChartFrame& frame, const FieldOfView& fov) {
  FovShape shape{fov.rectangle, frame.cx, frame.cy, diameterPx(frame, fov.widthArcmin) / 2,
                 diameterPx(frame, fov.rectangle ? fov.heightArcmin : fov.widthArcmin) / 2, {}};
  shape.label = "fov " + angleText(fov.widthArcmin);
  if (fov.rectangle) shape.label += " \u00d7 " + angleText(fov.heightArcmin);
  if (fov.rectangle && fov.positionAngleDeg != 0) {
    // From north toward east: counter-clockwise on the page where east is
    // left of north (normal, inverted), clockwise in the mirrored view.
    shape.rotationDeg = -frame.xSign * frame.ySign * fov.positionAngleDeg;
    shape.label += " PA " + fixedText(fov.positionAngleDeg, 0) + "\u00b0";
  }
  return shape;
}

ScaleBar layoutScaleBar(const ChartFrame& frame) {
  // Must stay ascending, since the loop keeps the last length that fits. The first entry is also
  // the fallback when none fits.
  static constexpr double kLengths[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 1200, 1800};
  // An angle of theta from the centre is s 2 tan(theta / 2) on the page.
  const auto barPx = [&frame](double arcmin) { return frame.scale * 2 * std::tan(arcmin * kArcmin / 2); };
  const double most = (frame.box.right - frame.box.left) / 5;
  double arcmin = kLengths[0];
  for (const double length : kLengths) {
    if (barPx(length) <= most) arcmin = length;
  }
  const double length = barPx(arcmin);
  ScaleBar bar{frame.box.left + 12, frame.box.bottom - 12, length, arcmin, angleText(arcmin), {}};
  const Box text = textBox(bar.x + length / 2, bar.y - 6, bar.text, kGridFontPx, "middle");
  // The centred text can be wider than a short bar, so each side takes whichever reaches further.
  bar.box = {std::min(bar.x, text.left) - 3, text.top - 3, std::max(bar.x + length, text.right) + 3, bar.y + 4 + 3};
  return bar;
}

Compass layoutCompass(const ChartFrame& frame) {
  constexpr double kLength = 24;
  Compass compass{};
  compass.at = {frame.box.right - 44, frame.box.top + 44};
  auto directions = directionsAt(frame, compass.at);
  // If the centre fails too, the axis signs stand in for the directions.
  if (!directions) directions = directionsAt(frame, {frame.cx, frame.cy});
  const Pixel north = directions ? directions->first : Pixel{0, frame.ySign};
  const Pixel east = directions ? directions->second : Pixel{frame.xSign, 0};
  compass.north = {compass.at.x + kLength * north.x, compass.at.y + kLength * north.y};
  compass.east = {compass.at.x + kLength * east.x, compass.at.y + kLength * east.y};
  // The square covers any arrow direction: 24 + 14 = 38 px each way, leaving 6 px to the frame's
  // top and right edges.
  compass.box = {compass.at.x - kLength - 14, compass.at.y - kLength - 14, compass.at.x + kLength + 14,
                 compass.at.y + kLength + 14};
  return compass;
}

ApproachList layoutApproachList(const std::vector<ChartApproach>& approaches, const ChartFrame& frame) {
  ApproachList list;
  // Pointers into the caller's vector, used only during this call.
  std::vector<const ChartApproach*> inside;
  for (const ChartApproach& a : approaches) {
    const auto p = pixelOf(frame, a.raRad, a.decRad);
    if (p && frame.contains(p->x, p->y)) inside.push_back(&a);
  }
  if (inside.empty()) return list;
  constexpr std::size_t kMostLines = 12;
  const double x = frame.box.left + 8, lineHeight = kApproachFontPx * 1.3;
  double y = frame.box.top + 6 + kApproachFontPx;
  list.lines.push_back({x, y, "Close approaches", "start"});
  for (std::size_t i = 0; i < inside.size(); ++i) {
    y += lineHeight;
    // The twelfth line becomes the summary only when more than 12 are inside: with 15, eleven are
    // listed and i = 11 gives "and 4 more".
    if (i + 1 == kMostLines && inside.size() > kMostLines) {
      list.lines.push_back({x, y, "and " + std::to_string(inside.size() - i) + " more", "start"});
      // The empty id keeps ids one shorter than lines, so ids[k] belongs to lines[k + 1].
      list.ids.emplace_back();
      break;
    }
    const ChartApproach& a = *inside[i];
    list.lines.push_back({x, y,
                          shownText(a.object, 32) + "  " + shownText(a.when, 24) + "  " +
                              fixedText(a.separationArcmin, 1) + "\u2032  PA " + fixedText(a.positionAngleDeg, 0) +
                              "\u00b0",
                          "start"});
    list.ids.push_back(displayText(a.object));
  }
  double right = x;
  for (const PlacedText& line : list.lines) right = std::max(right, textBox(line.x, line.y, line.text, kApproachFontPx, "start").right);
  // Here y is still the last line's baseline; the quarter of the font size leaves room for
  // descenders.
  list.box = {x - 4, frame.box.top + 2, right + 4, y + 0.25 * kApproachFontPx + 4};
  return list;
}

}  // namespace cometpos::chart
