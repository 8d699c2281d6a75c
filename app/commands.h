// The program's commands, each bound to the process's files: standard
// input and output, the printer file, the element file. Each gives the
// process's exit status and says on standard error why it failed.
#pragma once

#include <ostream>

#include "catalog/mpc_line.h"
#include "cli/options.h"
#include "text/channel.h"

namespace cometpos {

// The dialogue on the terminal and printer.txt (appended to).
int runDialogueCommand(const DialogueCommand& command, std::ostream& diagnostics);

// A table on standard output; no printer copy.
int runTableCommand(const TableCommand& command, std::ostream& diagnostics);

// The table the command asks for, of the comet its query found, on `out`:
// what runTableCommand writes, here on any channel (one in memory for a
// test). False when the channel fails.
bool writeTable(Channel& out, const TableCommand& command, const CometRecord& comet);

// A whole text on standard output (--help, --version).
int runTextCommand(std::string_view text, std::ostream& diagnostics);

}  // namespace cometpos
