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

}  // namespace cometpos
