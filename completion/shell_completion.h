// The shells' completion of the command line, written from the table of
// options (cli/options.h) when the program is built, so that it names every
// option the program takes and no other.
#pragma once

#include <string>
#include <vector>

#include "cli/options.h"

namespace cometpos {

// The bash completion script: completes the options (long names, also
// written "--name=VALUE", and -h), the fixed values of an option that has
// them, the word that may follow an option that takes none (--update
// stars), a date's words, file names for a file, the comets of the element
// file in use for --comet and the codes of the list of observatory codes in
// use for --site. Those two files are read as untrusted text (their first
// megabytes, printable ASCII only, nothing evaluated). Sourced by bash 4.2
// or later; the functions also run in zsh's bash emulation (bashcompinit).
std::string bashCompletionScript(const std::vector<ShellOption>& options);

// The zsh completion function _cometpos (for a folder of $fpath): the bash
// script's functions under zsh's bashcompinit.
std::string zshCompletionScript(const std::vector<ShellOption>& options);

}  // namespace cometpos
