// What a night is asked for: when a comet counts as observable, and which
// comets the night's list keeps. Plain data, for the command line too.
#pragma once

namespace cometpos {

// When a comet counts as observable.
struct NightSettings {
  double minAltitudeDeg = 10.0;  // the comet's apparent (refracted) altitude at or above this
  double sunBelowDeg = -12.0;    // and the Sun's geometric altitude at or below this
};

// The most nights one run goes through (ten years): --night DATE --to DATE.
inline constexpr int kMaxNights = 3660;

// Which comets the night's list keeps.
struct TonightSettings {
  double brightestMagnitude = 12.0;  // m1 at the best moment at most this
  double minWindowMinutes = 15.0;    // the window at least this long
};

}  // namespace cometpos
