// What a fit of a comet's magnitude law to observations is asked for:
// plain data, for the command line too.
#pragma once

#include <optional>
#include <string_view>

namespace cometpos {

// Which methods of estimating (column 27) are fitted.
enum class FitMethods { visual, ccd, all };
inline constexpr std::string_view kFitMethodsChoices = "visual|ccd|all";

// What a fit is asked for.
struct FitRequest {
  FitMethods methods = FitMethods::visual;       // --methods
  bool splitAtPerihelion = false;          // --fit-split perihelion
  std::optional<double> fromUtDays;        // --fit-from: only records at or after (UT, days from 2000 January 1)
  std::optional<double> toUtDays;          // --fit-to: only records at or before
  bool observerOffsets = false;            // --observer-offsets
};

}  // namespace cometpos
