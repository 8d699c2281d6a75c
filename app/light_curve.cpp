#include "app/commands.h"
#include "chart/svg_writer.h"

namespace cometpos {

std::string lightCurveSvg(const brightness::ObservationFit&, const icq::File&, const CometRecord&, bool) {
  chart::SvgWriter svg;
  svg.open("svg", {{"xmlns", "http://www.w3.org/2000/svg"}});
  return svg.finish();
}

}  // namespace cometpos
