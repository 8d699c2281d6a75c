#pragma once
// The page a picture is drawn on and the root element of its document,
// shared by the finder chart and the brightness graph.
#include <span>

#include "chart/svg_writer.h"

namespace cometpos::chart {

// A page, px at 96 px per inch; the document's units are these px, x to the
// right and y down from the top left corner.
struct PageSize {
  double widthPx;
  double heightPx;
};

// The page asked for, clamped to [400, 4000] x [300, 4000] px; a width or
// height that is not finite is A4 landscape's (1123 or 794).
PageSize clampedPage(double widthPx, double heightPx);

// Opens the document's root element: <svg xmlns="http://www.w3.org/2000/svg"
// version="1.1" width height viewBox="0 0 W.w H.h" font-family>, the page's
// size (width and height to 0.1 px, the viewBox with one decimal, one unit a
// px), the pictures' sans-serif font family, then `hooks` in their order
// (the data attributes a reader of the document checks it by). Closed by
// svg.close() or svg.finish().
void openSvgRoot(SvgWriter& svg, const PageSize& page, std::span<const SvgAttribute> hooks = {});

}  // namespace cometpos::chart
