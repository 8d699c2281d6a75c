// A table's step as the command line writes it.
#pragma once

#include <optional>
#include <string_view>

namespace cometpos {

// A positive plain decimal number with an optional unit: d (days, the
// default), h (hours), m (minutes) or s (seconds): "1", "0.5d", "1h",
// "10m", "30s". The step in days; nothing for any other text, zero, or a
// step that is not finite in days.
std::optional<double> parseStepText(std::string_view text);

}  // namespace cometpos
