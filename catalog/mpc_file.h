// A whole element file of the one-line comet format, line by line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/mpc_line.h"

namespace cometpos {

// A line of the file that is not blank, its line end removed; a view of
// the file's text.
struct MpcLine {
  int lineNumber = 0;     // from 1
  std::string_view text;
};

// The lines of the file that are not blank (nothing but blanks and tabs),
// in the file's order. Lines end at LF, CR LF or CR alone.
std::vector<MpcLine> mpcLines(std::string_view fileText);

// One line of the file that is not blank, read.
struct MpcEntry {
  int lineNumber = 0;                // from 1
  MpcNames names;                    // what it can be asked for, even when malformed
  std::optional<CometRecord> record;  // nothing when the line is malformed
  std::string fault;                 // why it is malformed
};

// The line read: its names and its comet (parseMpcLine).
MpcEntry readMpcLine(const MpcLine& line);

// Every line that is not blank, read, in the file's order. The text is
// untrusted: every line is read within its bounds and nothing of it is
// kept unprintable.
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

// The same of a file already read (readMpcFile).
ElementFileCheck checkElementFile(const std::vector<MpcEntry>& entries);

}  // namespace cometpos
