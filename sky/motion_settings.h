// How a command asks the comet to move: two-body, or perturbed by the
// planets and, when given, by outgassing. Plain data, for the command line
// too.
#pragma once

#include <optional>

namespace cometpos::sky {

// The non-gravitational parameters of the standard outgassing model
// (Marsden, Sekanina and Yeomans 1973), as JPL's orbit solutions print
// them: the radial, transverse and normal accelerations at 1 AU, AU/day^2.
struct Nongravitational {
  double a1 = 0.0;
  double a2 = 0.0;
  double a3 = 0.0;
};

struct MotionSettings {
  bool perturbed = true;                     // false: two-body motion (--two-body)
  std::optional<Nongravitational> nongrav;  // --nongrav A1,A2[,A3]; none: no outgassing
};

}  // namespace cometpos::sky
