// One line of the Minor Planet Center's one-line comet format (the file it
// publishes as CometEls.txt): one comet a line, fixed columns, read into its
// fields. The orbit's numbers stay the text the line writes, for each
// engine to read at its own precision: classic/position/record_elements.h in single
// precision (the classic figures), precise/file_elements.h in double.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cometpos {

// The orbit's fields of a line as it writes them, blanks trimmed: the time
// of perihelion (TT) and the elements, angles of the ecliptic and equinox
// J2000.0. In a record of parseMpcLine each one is a plain decimal number
// (text/number_parse.h) within the range of a comet.
struct MpcOrbitFields {
  std::string perihelionYear;      // columns 15-18
  std::string perihelionMonth;     // 20-21
  std::string perihelionDay;       // 23-29, the day of the month from 0h, fractional
  std::string perihelionDistance;  // 31-39, q, AU
  std::string eccentricity;        // 42-49, e
  std::string argOfPerihelion;     // 52-59, omega, degrees
  std::string ascendingNode;       // 62-69, Omega, degrees
  std::string inclination;         // 72-79, i, degrees
};

// A comet as its line gives it. The magnitude parameters are read as floats,
// to the tenth the file writes, for both engines (the double-precision ones
// widen them, precise/file_elements.h).
struct CometRecord {
  MpcOrbitFields orbit;
  std::optional<float> absoluteMagnitude;  // H, magnitudes (columns 92-95); none when blank
  std::optional<float> slope;              // n of 2.5 n log10 r (the file's "G", 97-100); none when blank
  std::string epoch;      // osculation epoch YYYYMMDD, empty when blank
  std::string name;       // designation and name, e.g. "C/2023 A3 (Tsuchinshan-ATLAS)"
  std::string reference;  // where the orbit was published, e.g. "MPEC 2024-R10"
};

// Where the elements come from, as a listing shows it: the reference (or
// "none") and the epoch when the line gives one, "MPEC 2024-R10, epoch 20240907".
std::string publishedIn(const CometRecord& comet);

// The names a line can be asked for, read without its numbers: the name
// field (as printableText shows it), for a numbered comet its number with
// the orbit type ("12P"), and the packed designation of the line's first
// twelve columns without their blanks ("0012P", "0073Pb", "CK23A030").
struct MpcNames {
  std::string name;
  std::string number;  // empty when unnumbered
  std::string packed;  // empty when the columns are blank
};

MpcNames mpcNames(std::string_view line);

// The columns mpcNames reads its names from: the packed designation
// (columns 1-12) and the name (103-158), as the line writes them (not made
// printable, blanks kept); empty beyond the line's end.
struct MpcNameColumns {
  std::string_view packed;
  std::string_view name;
};

MpcNameColumns mpcNameColumns(std::string_view line);

// Reads one line (its line end already removed). Nothing when a field that
// must hold a number does not, holds a value no comet has (q outside
// 1e-4..1000 AU, e outside 0..1000, an angle outside -360..720 degrees, the
// month outside 1..12, the day outside 0..32, the year outside -9999..9999,
// H or n beyond +-50), or the name is blank; fault then says
// which. Never reads past the line's end: a short line has blank fields. The
// text fields are kept as printableText shows them.
std::optional<CometRecord> parseMpcLine(std::string_view line, std::string* fault = nullptr);

}  // namespace cometpos
