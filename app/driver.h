#pragma once

#include <optional>

#include "orbit/orbit_types.h"
#include "runtime/channels.h"

namespace cometpos {

// What lives for the whole run; fixed once the orientation is made.
struct ProgramState {
  NearParabolicTables tables;
  CometElements elements;
  float obliquity = 0.0f;  // radians, ecliptic of 1950.0
  OrientationVectors orientation;
};

// How a run ended.
enum class RunOutcome {
  Completed,      // the user declined another date (or the input ended there)
  InputEnded,     // the input ended at a number prompt
  ChannelFailed,  // the console or the printer could no longer be written
};

// The element dialogue: perihelion date and the five elements; nothing when
// the input ends first.
std::optional<CometElements> enterElements(Io& io);

// One requested date: asks for it, computes and reports its position, or
// writes "OUT OF RANGE" when it has none. False when the input ends first.
bool handleRequestedDate(Io& io, const ProgramState& state);

// The whole run: set-up, elements, listing, then one requested date after
// another until the answer to "ANOTHER (Y/N)   " is not Y; the printer gets
// its closing form feed however the run ends, unless it has failed.
RunOutcome runProgram(Io& io);

}  // namespace cometpos
