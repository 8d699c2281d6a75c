#pragma once

#include <optional>
#include <string>

#include "elements/mpc_file.h"
#include "orbit/orbit_types.h"
#include "runtime/channels.h"

namespace cometpos {

// Where the elements of a run come from and how its dates are solved.
struct RunSettings {
  bool equinox2000 = false;      // the angles refer to the ecliptic and equinox of J2000.0
  bool solveHyperbolas = false;  // hyperbolas far from perihelion are solved, not out of range
  std::optional<MpcComet> comet;  // elements read from a file: the element prompts are skipped
  std::string elementsFile;       // the file they were read from
};

// What lives for the whole run; fixed once the orientation is made.
struct ProgramState {
  NearParabolicTables tables;
  CometElements elements;   // as typed (or read), angles of the equinox they were given in
  float obliquity = 0.0f;   // radians, ecliptic of 1950.0
  OrientationVectors orientation;
  bool solveHyperbolas = false;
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

// The element dialogue: perihelion date and the five elements; nothing when
// the input ends first.
std::optional<CometElements> enterElements(Io& io);

// The elements of a comet read from a file, as the dialogue would hold them typed.
CometElements elementsOf(const MpcComet& comet);

// One requested date: asks for it, computes and reports its position, or
// writes "OUT OF RANGE" when it has none.
DateOutcome handleRequestedDate(Io& io, const ProgramState& state);

// The whole run: set-up, elements (typed, or shown when read from a file),
// listing, then one requested date after another until the answer to
// "ANOTHER (Y/N)   " is not Y; the printer gets its closing form feed however
// the run ends, unless it has failed.
RunOutcome runProgram(Io& io, const RunSettings& settings = {});

}  // namespace cometpos
