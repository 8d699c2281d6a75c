// Plain decimal numbers read from text: typed at a prompt, in a file's
// column, or given to an option.
#pragma once

#include <optional>
#include <string_view>

namespace cometpos {

// The typed number as the nearest float, or nothing when the text is not a
// plain decimal number within the float range (sign, digits with optional
// point, optional exponent; blanks and tabs around it already trimmed).
std::optional<float> parseNumber(std::string_view text);

// A plain decimal number (as parseNumber takes it) as the nearest double;
// nothing for any other text or one beyond the double range.
std::optional<double> parseDecimal(std::string_view text);

}  // namespace cometpos
