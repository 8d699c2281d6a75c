// The outgassing parameters of a comet's orbit solution. Plain data, for the
// command line too.
#pragma once

namespace cometpos {

// The non-gravitational parameters of Marsden, Sekanina and Yeomans (AJ 78,
// 211, 1973): the radial, transverse and normal accelerations at 1 AU
// times g(r), AU/day^2, as JPL's orbit solutions give A1, A2, A3.
struct Outgassing {
  double a1 = 0.0;
  double a2 = 0.0;
  double a3 = 0.0;
};

}  // namespace cometpos
