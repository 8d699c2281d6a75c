// The program's commands, each bound to the process's files: standard
// input and output, the printer file, the element file. Each gives the
// process's exit status and says on standard error why it failed.
#pragma once

#include <ostream>

#include "cli/options.h"

namespace cometpos {

// The dialogue on the terminal and printer.txt (appended to).
int runDialogueCommand(const DialogueCommand& command, std::ostream& diagnostics);

// A table on standard output; no printer copy.
int runTableCommand(const TableCommand& command, std::ostream& diagnostics);

// The system clock now: the instant in TT (UTC from the clock plus the leap
// seconds ERFA's eraDat knows and 32.184 s), to the second, and the local
// calendar date.
ClockReading readSystemClock();

// A whole text on standard output (--help, --version).
int runTextCommand(std::string_view text, std::ostream& diagnostics);

}  // namespace cometpos
