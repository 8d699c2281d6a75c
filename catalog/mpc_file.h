// A whole element file of the one-line comet format, line by line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/mpc_line.h"

namespace cometpos {

// One line of the file that is not blank.
struct MpcEntry {
  int lineNumber = 0;                // from 1
  MpcNames names;                    // what it can be asked for, even when malformed
  std::optional<CometRecord> record;  // nothing when the line is malformed
  std::string fault;                 // why it is malformed
};

// Every line that is not blank, in the file's order. Lines end at LF,
// CR LF or CR alone. The text is untrusted: every line is read within its
// bounds and nothing of it is kept unprintable.
std::vector<MpcEntry> readMpcFile(std::string_view fileText);


// Whether a text (a download, before it replaces the file in use) is an
// element file of this program: it must hold at least one comet that
// parseMpcLine reads and at least 95 % of its non-blank lines must be
// valid, which refuses an error page or another file sent in its place.
struct ElementFileCheck {
  std::size_t comets = 0;  // lines read as a comet
  std::size_t lines = 0;   // non-blank lines
  std::optional<std::string> problem;  // why it is refused (one line); nothing when accepted
};

ElementFileCheck checkElementFile(std::string_view fileText);

}  // namespace cometpos
