// The program's commands, each bound to the process's files: standard
// input and output, the printer file, the element file. Each gives the
// process's exit status and says on standard error why it failed.
#pragma once

#include <ostream>
#include <string>

#include "catalog/mpc_line.h"
#include "cli/options.h"
#include "text/channel.h"

namespace cometpos {

// The dialogue on the terminal and printer.txt (appended to).
int runDialogueCommand(const DialogueCommand& command, std::ostream& diagnostics);

// A table on standard output; no printer copy. The pictures it asks for
// (--chart, --plot) are each written whole to a temporary file beside the
// one named, then renamed over it, once the table is complete.
int runTableCommand(const TableCommand& command, std::ostream& diagnostics);

// The table the command asks for, of the comet its query found, on `out`:
// what runTableCommand writes, here on any channel (one in memory for a
// test). False when the channel fails.
bool writeTable(Channel& out, const TableCommand& command, const CometRecord& comet);

// The SVG documents a table command asks for besides its table.
struct TablePictures {
  std::string chart;  // --chart: the finder chart; empty when not asked
  std::string plot;   // --plot: the brightness graph; empty when not asked
};

// writeTable, and the pictures the command asks for, drawn from the rows
// written (left empty when the channel fails).
bool writeTable(Channel& out, const TableCommand& command, const CometRecord& comet, TablePictures& pictures);

// A whole text on standard output (--help, --version).
int runTextCommand(std::string_view text, std::ostream& diagnostics);

}  // namespace cometpos
