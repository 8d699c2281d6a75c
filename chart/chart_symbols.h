#pragma once
// The finder chart's symbols: a star's disc by its magnitude, a deep-sky
// object's symbol by its type and size, as chart atlases draw them.
#include "chart/chart_selection.h"
#include "chart/svg_writer.h"
#include "skydata/telescopic_catalogue.h"

namespace cometpos::chart {

// A star's disc radius, px: 0.9 at the limit and k more a magnitude
// brighter, at most 7.5; k is 0.8 down to 0.45, less for a fainter limit
// (6.6 / (limit + 1.5)), so that the brightest stars of a deep chart stay
// apart from the faint ones.
double starDiscRadius(double vMag, double limitingMag);

// The kinds of symbol, each for one or more types of the data.
enum class DsoSymbol {
  galaxy,          // an ellipse of the object's size, major axis east-west (the data gives no position angle)
  galaxyCluster,   // the same, dashed
  openCluster,     // a dashed circle
  globularCluster, // a circle with a cross
  planetaryNebula, // a circle with four ticks outward
  brightNebula,    // a square (bright, emission, reflection nebulae, star-forming regions)
  supernovaRemnant,// a dashed square
  darkNebula,      // a dashed grey square
};

DsoSymbol symbolOf(sky::DsoType type);

// The symbol's half width and half height, px: the object's size on the page
// (majorPx east-west, minorPx north-south), at least 3 px (galaxies: the
// major at least 3 px, the minor at least 1.5 px, the ratio kept).
struct SymbolSize {
  double rx, ry;
};
SymbolSize symbolSize(const FrameDso& object);

// Writes the object as <g class="dso" data-id="DESIGNATION" data-type="CODE"
// data-cx data-cy> holding its symbol at its pixel.
void writeDsoSymbol(SvgWriter& svg, const FrameDso& object);

// Writes a symbol of that kind for the legend, centred at (x, y), about 5 px
// in radius, outside any "dso" element.
void writeLegendSymbol(SvgWriter& svg, DsoSymbol symbol, double x, double y);

}  // namespace cometpos::chart
