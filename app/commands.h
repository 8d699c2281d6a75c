// The program's commands, each bound to the process's files: standard
// input and output, the printer file, the element file. Each gives the
// process's exit status and says on standard error why it failed.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "catalog/mpc_line.h"
#include "cli/options.h"
#include "text/channel.h"

namespace cometpos {

// The dialogue on the terminal and printer.txt (appended to).
int runDialogueCommand(const DialogueCommand& command, std::ostream& diagnostics);

// A table on standard output; no printer copy.
int runTableCommand(const TableCommand& command, std::ostream& diagnostics);

// The table the command asks for, of the comet its query found, seen from
// the site the command's site request resolved to (resolveSite), on `out`:
// what runTableCommand writes, here on any channel (one in memory for a
// test). False when the channel fails.
bool writeTable(Channel& out, const TableCommand& command, const CometRecord& comet,
                const std::optional<Site>& site = std::nullopt);

// Where the list of observatory codes is read from: the request's
// --obscodes, else ObsCodes.html in the working directory.
std::string observatoryCodesPath(const SiteRequest& request);

// The site a request names: its coordinates, or its code looked up in the
// list of observatory codes (observatoryCodesPath). Nothing when it cannot
// be had, with one line on `diagnostics` and `status` 2 (a code not in the
// list, or one without a fixed site) or 1 (the list cannot be read, or the
// code's line in it is malformed: the file, the line number and why).
std::optional<Site> resolveSite(const SiteRequest& request, std::ostream& diagnostics, int& status);

// A whole text on standard output (--help, --version).
int runTextCommand(std::string_view text, std::ostream& diagnostics);

}  // namespace cometpos
