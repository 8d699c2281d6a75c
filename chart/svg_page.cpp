/*
 * Settles a picture's page size and writes the root element that carries it.
 */
#include "chart/svg_page.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "chart/chart_text.h"

namespace cometpos::chart {

PageSize clampedPage(double widthPx, double heightPx) {
  // Non-finite sizes are replaced before clamping, because NaN would pass through the clamp; an
  // infinite width thus becomes 1123, not 4000, while 5000 becomes 4000.
  return {std::clamp(std::isfinite(widthPx) ? widthPx : 1123.0, 400.0, 4000.0),
          std::clamp(std::isfinite(heightPx) ? heightPx : 794.0, 300.0, 4000.0)};
}

void openSvgRoot(SvgWriter& svg, const PageSize& page, std::span<const SvgAttribute> hooks) {
  // Held in a named string because the attribute only refers to its characters until the element
  // is written.
  const std::string viewBox = "0 0 " + fixedText(page.widthPx, 1) + " " + fixedText(page.heightPx, 1);
  std::vector<SvgAttribute> attributes{{"xmlns", "http://www.w3.org/2000/svg"},
                                       {"version", "1.1"},
                                       {"width", page.widthPx},
                                       {"height", page.heightPx},
                                       {"viewBox", viewBox},
                                       {"font-family", "DejaVu Sans, Helvetica, Arial, sans-serif"}};
  attributes.insert(attributes.end(), hooks.begin(), hooks.end());
  svg.open("svg", attributes);
}

}  // namespace cometpos::chart
