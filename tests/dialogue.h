// A whole run of the dialogue in memory: typed lines in, both channels out.
#pragma once

#include <string>

#include "dialogue/driver.h"
#include "tests/test_files.h"

namespace cometpos::testing {

struct Transcript {
  std::string console;
  std::string printer;
  RunOutcome outcome;
};

inline Transcript runScript(const std::string& typed, const RunSettings& settings = {}) {
  Io io = memoryIo(typed);
  const RunOutcome outcome = runProgram(io, settings);
  return {io.console.pending, io.printer.pending, outcome};
}

// The retrograde comet of 1986 and three requested dates, answered Y, y, N.
inline const std::string kHalleyScript =
    "1986\n2\n9.459\n0.587104\n0.967277\n111.8466\n58.1440\n162.2421\n"
    "1985\n11\n15\nY\n"
    "1986\n3\n15.5\ny\n"
    "1986\n4\n10.75\nN\n";

}  // namespace cometpos::testing
