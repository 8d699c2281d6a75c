// What a fit of a comet's magnitude law to observations is asked for:
// plain data, for the command line too.
#pragma once

#include <optional>
#include <string_view>

#include "timescale/instant.h"

namespace cometpos {

// Which methods of estimating (column 27) are fitted.
enum class FitMethods { visual, ccd, all };
inline constexpr std::string_view kFitMethodsChoices = "visual|ccd|all";

// What a fit is asked for.
struct FitRequest {
  FitMethods methods = FitMethods::visual;  // --methods
  bool splitAtPerihelion = false;           // --fit-split perihelion
  std::optional<UtDays> from;               // --fit-from: only records at or after
  std::optional<UtDays> to;                 // --fit-to: only records at or before
  bool observerOffsets = false;             // --observer-offsets
};

}  // namespace cometpos
