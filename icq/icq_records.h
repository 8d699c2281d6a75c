// Comet observers' brightness estimates in the International Comet
// Quarterly's 80-column record (COBS exports the same records, with
// comments after column 80), read from an untrusted file with bounds.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "timescale/instant.h"

namespace cometpos::icq {

// The comet a record names (columns 1-10): the periodic number (columns
// 1-3, 0 when blank), the provisional designation without blanks (columns
// 4-9, "1995O1"; empty when blank) and the fragment letter (column 10,
// upper case; 0 when blank).
struct CometDesignation {
  int periodicNumber = 0;
  std::string provisional;
  char fragment = 0;
};

// One record. Columns are the ICQ's, 1-based.
struct Record {
  std::size_t line = 0;          // the file's line number, from 1
  CometDesignation comet;
  UtDays date;                   // columns 12-24, UT: days from 2000 January 1, 0h
  char method = ' ';             // column 27: S, B, M, I, E (visual), C (CCD), others
  bool notSeen = false;          // column 28 '[': not seen, the magnitude an upper limit
  std::optional<double> magnitude;  // columns 29-32, total visual magnitude; none when blank
  bool poorConditions = false;   // column 33 ':'
  std::string observer;          // columns 76-80 without surrounding blanks
};

// A line that is no record, and why.
struct Problem {
  std::size_t line = 0;
  std::string reason;  // plain ASCII, from the program's own words
};

// The most problems a file's reading keeps with their line numbers; the
// others are only counted.
inline constexpr std::size_t kMaxListedProblems = 100;

// What a file holds.
struct File {
  std::vector<Record> records;
  std::vector<Problem> problems;   // the first kMaxListedProblems malformed lines
  std::size_t malformed = 0;       // all malformed lines
  std::size_t blankLines = 0;
};

// The records of a text: a UTF-8 byte-order mark at its start is skipped,
// lines end at LF, CR LF or CR (the last may have no end), blank lines
// (nothing but blanks and tabs) are skipped, and only the first 80 columns
// of a line are read (anything after them is ignored, whatever its bytes).
// A line is malformed, skipped and counted, when it is shorter than 76
// columns (its observer code missing), holds a control character or a
// byte outside ASCII in its first 80 columns, or when a field read is not
// what the ICQ writes: the periodic number, the designation (a year
// 1000-3000, a half-month letter and a number), the fragment, the date (a
// day of the calendar, years 1000-3000), the magnitude (a decimal from -30
// to 40). Never throws on any input but std::bad_alloc.
File readRecords(std::string_view text);

// The designation a comet's name in the element file gives it, as ICQ
// records write it: "C/1995 O1 (Hale-Bopp)" -> 1995O1; "12P/Pons-Brooks" ->
// 12; "73P-B/Schwassmann-Wachmann" -> 73, fragment B; "C/2019 Y4-B (ATLAS)"
// -> 2019Y4, fragment B. Nothing for a name that gives neither.
std::optional<CometDesignation> designationOfName(std::string_view name);

// Whether a record's designation names the comet: the periodic numbers
// agree when both have one, else the provisional designations when both
// have one; and the fragments agree (a record of a fragment is not the
// comet's, nor the whole comet's a fragment's).
bool namesComet(const CometDesignation& record, const CometDesignation& comet);

// Whether the method letter is one of the visual methods (S, B, M, I, E),
// or CCD (C).
bool isVisualMethod(char method);
bool isCcdMethod(char method);

}  // namespace cometpos::icq
