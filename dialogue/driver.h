#pragma once

#include <optional>
#include <string>

#include "catalog/mpc_line.h"
#include "classic/orbit/orbit_types.h"
#include "classic/position/prepared_orbit.h"
#include "text/keyboard.h"

namespace cometpos {

// Where the elements of a run come from and how its dates are solved.
struct RunSettings {
  Equinox typedEquinox = Equinox::B1950;  // what typed angles refer to
  HyperbolaPolicy hyperbolas = HyperbolaPolicy::OutOfRange;
  std::optional<CometRecord> comet;  // elements read from a file: the element prompts are skipped
  std::string elementsFile;          // the file they were read from, as it may be shown
};

// What lives for the whole run; fixed once the elements are known.
struct ProgramState {
  CometElements elements;  // as typed (or read), angles of the equinox they were given in
  ClassicOrbit orbit;
};

// How a run ended.
enum class RunOutcome {
  Completed,      // the user declined another date (or the input ended there)
  InputEnded,     // the input ended at a number prompt
  ChannelFailed,  // the console or the printer could no longer be written
};

// How one requested date went.
// OutOfRange: the orbit has no place at the date; BeyondArithmetic: either
// date is beyond what the arithmetic holds (both write "OUT OF RANGE").
enum class DateOutcome { Reported, OutOfRange, BeyondArithmetic, InputEnded };

// The element dialogue: perihelion date and the five elements, the angles
// taken as of the equinox given; nothing when the input ends first.
std::optional<CometElements> enterElements(Io& io, Equinox equinox = Equinox::B1950);

// One requested date: asks for it, computes and reports its position, or
// writes "OUT OF RANGE" when it has none.
DateOutcome handleRequestedDate(Io& io, const ProgramState& state);

// The whole run: set-up, elements (typed, or shown when read from a file),
// listing, then one requested date after another until the answer to
// "ANOTHER (Y/N)   " is not Y; the printer gets its closing form feed however
// the run ends, unless it has failed.
RunOutcome runProgram(Io& io, const RunSettings& settings = {});

}  // namespace cometpos
