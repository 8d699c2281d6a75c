// How a command asks the comet to move: two-body, or perturbed by the
// planets and, when given, by outgassing. Plain data, for the command line
// too.
#pragma once

#include <optional>

#include "requests/outgassing.h"

namespace cometpos {

struct MotionSettings {
  bool perturbed = true;              // false: two-body motion (--two-body)
  std::optional<Outgassing> nongrav;  // --nongrav A1,A2[,A3]; none: no outgassing
};

}  // namespace cometpos
