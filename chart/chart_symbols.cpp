/*
 * Decides how large a star's disc is and turns a deep-sky object into its SVG shape. An object's
 * type picks its kind of symbol, and its size on the page, raised to a legible minimum, gives the
 * half sizes. Chart objects and legend samples end in the same drawing routine, so a change of
 * colour or dash there shows in both. Nothing is kept between calls; shapes go to the writer in
 * call order, and later ones cover earlier ones.
 */
#include "chart/chart_symbols.h"

#include <algorithm>
#include <string>

namespace cometpos::chart {

namespace {

// Colours of the symbols: galaxies red, clusters ochre, nebulae green.
constexpr const char* kGalaxyStroke = "#b03a2e";
constexpr const char* kGalaxyFill = "#f6d5d0";
constexpr const char* kClusterStroke = "#b07d00";
constexpr const char* kClusterFill = "#fff3c8";
constexpr const char* kNebulaStroke = "#2e8b57";
constexpr const char* kNebulaFill = "#dcf0e3";
constexpr const char* kDarkStroke = "#6b6b6b";

// Draws the symbol's shape at (x, y) with half sizes rx, ry.
void writeShape(SvgWriter& svg, DsoSymbol symbol, double x, double y, double rx, double ry) {
  // There is no default: a kind added to DsoSymbol draws nothing until it gets a case here. The
  // round symbols use rx alone and ignore ry.
  switch (symbol) {
    case DsoSymbol::galaxy:
    case DsoSymbol::galaxyCluster: {
      const bool dashed = symbol == DsoSymbol::galaxyCluster;
      svg.empty("ellipse", {{"cx", x},
                            {"cy", y},
                            {"rx", rx},
                            {"ry", ry},
                            {"fill", dashed ? "none" : kGalaxyFill},
                            {"stroke", kGalaxyStroke},
                            {"stroke-width", 0.9},
                            {"stroke-dasharray", dashed ? "2.5,1.5" : "none"}});
      return;
    }
    case DsoSymbol::openCluster:
      svg.empty("circle", {{"cx", x}, {"cy", y}, {"r", rx}, {"fill", "none"}, {"stroke", kClusterStroke},
                           {"stroke-width", 1.0}, {"stroke-dasharray", "2,1.5"}});
      return;
    case DsoSymbol::globularCluster: {
      svg.empty("circle", {{"cx", x}, {"cy", y}, {"r", rx}, {"fill", kClusterFill}, {"stroke", kClusterStroke},
                           {"stroke-width", 1.0}});
      // Two strokes through the centre, ending on the circle, drawn after it so that its fill does
      // not hide them.
      std::string cross = "M";
      appendPoint(cross, x - rx, y);
      cross += " L";
      appendPoint(cross, x + rx, y);
      cross += " M";
      appendPoint(cross, x, y - rx);
      cross += " L";
      appendPoint(cross, x, y + rx);
      svg.empty("path", {{"d", cross}, {"stroke", kClusterStroke}, {"stroke-width", 0.8}});
      return;
    }
    case DsoSymbol::planetaryNebula: {
      svg.empty("circle", {{"cx", x}, {"cy", y}, {"r", rx}, {"fill", kNebulaFill}, {"stroke", kNebulaStroke},
                           {"stroke-width", 1.0}});
      std::string ticks;
      // The ticks start on the circle and end 3 px outside it, so this symbol reaches beyond its
      // half size: a legend sample of 4.5 px extends 7.5 px from its centre.
      const double out = rx + 3;
      const double ends[4][4] = {{x - out, y, x - rx, y}, {x + rx, y, x + out, y}, {x, y - out, x, y - rx},
                                 {x, y + rx, x, y + out}};
      for (const auto& e : ends) {
        ticks += ticks.empty() ? "M" : " M";
        appendPoint(ticks, e[0], e[1]);
        ticks += " L";
        appendPoint(ticks, e[2], e[3]);
      }
      svg.empty("path", {{"d", ticks}, {"stroke", kNebulaStroke}, {"stroke-width", 1.0}});
      return;
    }
    case DsoSymbol::brightNebula:
    case DsoSymbol::supernovaRemnant:
    case DsoSymbol::darkNebula: {
      const bool dark = symbol == DsoSymbol::darkNebula;
      // An SVG rect is placed by its top left corner, hence the shift by the half sizes. A fill
      // marks bright nebulae only; a remnant keeps the green outline, dashed.
      svg.empty("rect", {{"x", x - rx},
                         {"y", y - ry},
                         {"width", 2 * rx},
                         {"height", 2 * ry},
                         {"fill", dark || symbol == DsoSymbol::supernovaRemnant ? "none" : kNebulaFill},
                         {"stroke", dark ? kDarkStroke : kNebulaStroke},
                         {"stroke-width", 0.9},
                         {"stroke-dasharray", symbol == DsoSymbol::brightNebula ? "none" : "2.5,1.5"}});
      return;
    }
  }
}

}  // namespace

double starDiscRadius(double vMag, double limitingMag) {
  const double span = limitingMag + 1.5;
  // The slope spreads 6.6 px over the range from magnitude -1.5 to the limit. At limit 12 it is
  // 6.6 / 13.5 = 0.49, so a star of magnitude 0 gets 0.9 + 0.49 * 12 = 6.8 px; at limit 6 the
  // quotient 0.88 is cut to 0.8. The test on span avoids dividing by zero at limit -1.5 and a
  // negative slope below it.
  const double perMagnitude = span > 0.1 ? std::clamp(6.6 / span, 0.45, 0.8) : 0.8;
  return std::clamp(0.9 + perMagnitude * (limitingMag - vMag), 0.9, 7.5);
}

DsoSymbol symbolOf(sky::DsoType type) {
  using sky::DsoType;
  switch (type) {
    case DsoType::galaxyCluster: return DsoSymbol::galaxyCluster;
    case DsoType::openCluster: return DsoSymbol::openCluster;
    case DsoType::globularCluster: return DsoSymbol::globularCluster;
    case DsoType::planetaryNebula: return DsoSymbol::planetaryNebula;
    case DsoType::brightNebula:
    case DsoType::emissionNebula:
    case DsoType::reflectionNebula:
    case DsoType::starFormingRegion: return DsoSymbol::brightNebula;
    case DsoType::supernovaRemnant: return DsoSymbol::supernovaRemnant;
    case DsoType::darkNebula: return DsoSymbol::darkNebula;
    // Types without a case of their own are drawn as galaxies.
    default: return DsoSymbol::galaxy;
  }
}

SymbolSize symbolSize(const FrameDso& object) {
  const DsoSymbol symbol = symbolOf(object.object.type);
  double rx = object.majorPx / 2, ry = object.minorPx / 2;
  if (symbol == DsoSymbol::galaxy || symbol == DsoSymbol::galaxyCluster) {
    // Written as negations so that NaN is caught along with 0. If either size is missing, both are
    // replaced, giving a circle of radius 3.
    if (!(rx > 0) || !(ry > 0)) rx = ry = 3;
    // One factor for both axes keeps the ratio: half sizes 2 and 0.5 need max(1, 1.5, 3) = 3 and
    // become 6 and 1.5.
    const double grow = std::max({1.0, 3 / rx, 1.5 / ry});
    return {rx * grow, ry * grow};
  }
  if (symbol == DsoSymbol::brightNebula || symbol == DsoSymbol::supernovaRemnant ||
      symbol == DsoSymbol::darkNebula) {
    // Here the axes are raised separately, so a thin nebula loses its ratio: 10 by 1 becomes 10 by
    // 3.
    return {std::max(rx, 3.0), std::max(ry, 3.0)};
  }
  const double r = std::max(rx, 3.0);  // clusters and planetaries: round
  return {r, r};
}

void writeDsoSymbol(SvgWriter& svg, const FrameDso& object) {
  const SymbolSize size = symbolSize(object);
  svg.open("g", {{"class", "dso"},
                 {"data-id", object.object.designation},
                 {"data-type", sky::dsoTypeCode(object.object.type)},
                 {"data-cx", object.at.x},
                 {"data-cy", object.at.y}});
  writeShape(svg, symbolOf(object.object.type), object.at.x, object.at.y, size.rx, size.ry);
  svg.close();
}

void writeLegendSymbol(SvgWriter& svg, DsoSymbol symbol, double x, double y) {
  const bool oval = symbol == DsoSymbol::galaxy || symbol == DsoSymbol::galaxyCluster;
  writeShape(svg, symbol, x, y, oval ? 6.5 : 4.5, oval ? 3 : 4.5);
}

}  // namespace cometpos::chart
