#include "cli/step_text.h"

#include <cmath>

#include "text/number_parse.h"

namespace cometpos {

std::optional<double> parseStepText(std::string_view text) {
  double perDay = 1.0;  // units of the step in a day; days without a unit
  if (!text.empty()) {
    const char unit = text.back();
    const double per = unit == 'd'   ? 1.0
                       : unit == 'h' ? 24.0
                       : unit == 'm' ? 1440.0
                       : unit == 's' ? 86400.0
                                     : 0.0;
    if (per != 0.0) {
      perDay = per;
      text.remove_suffix(1);
    }
  }
  const std::optional<double> value = parseDecimal(text);
  if (!value || !(*value > 0.0) || !std::isfinite(*value)) return std::nullopt;
  const double days = *value / perDay;
  if (!(days > 0.0)) return std::nullopt;  // so small it is no step
  return days;
}

}  // namespace cometpos
