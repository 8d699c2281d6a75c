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

// Every line that is not blank, read, in the file's order. Lines end at LF,
// CR LF or CR alone; a UTF-8 byte-order mark at the start is no part of the
// first line. The text is untrusted: every line is read within its
// bounds and nothing of it is kept unprintable.
std::vector<MpcEntry> readMpcFile(std::string_view fileText);


// How many of a file's lines are comets, and whether that is enough for
// the file to be taken as an element file.
struct ElementFileCheck {
  std::size_t comets = 0;  // lines read as a comet
  std::size_t lines = 0;   // non-blank lines
  int firstFaultLine = 0;  // the first malformed line (from 1); 0 when none is
  std::string firstFault;  // what is wrong with it
  std::optional<std::string> problem;  // why it is refused (one line); nothing when accepted
};

// The least share of a file's non-blank lines, in percent, that must be
// comets: for a download, before it replaces the file in use (which
// refuses an error page or another file sent in its place), and for the
// night's list of comets. A file without any comet is refused whatever the
// share; a search for one comet takes any other file.
inline constexpr int kLeastValidDownloadPercent = 95;
inline constexpr int kLeastValidListPercent = 50;

// Whether the file's lines make an element file: at least one comet, and at
// least leastValidPercent of the lines comets; the problem then reads "not
// an element file: it is empty" or "not an element file: 3 of 4 lines are
// not a comet's elements (line 1: perihelion year is not a number)".
ElementFileCheck checkElementLines(const std::vector<MpcEntry>& entries, int leastValidPercent);

// The same of a file's text, with the share a download needs.
ElementFileCheck checkElementFile(std::string_view fileText);

// What standard error notes of an accepted file some of whose lines are
// not comets (left out): one line beginning "cometpos: FILE: ", with the
// count and the first such line; empty when every line is a comet or the
// file was refused.
std::string skippedLinesNote(const ElementFileCheck& check, std::string_view file);

}  // namespace cometpos
