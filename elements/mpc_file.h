// Comet elements from the one-line comet format of the Minor Planet Center
// (the file it publishes as CometEls.txt): one comet a line, fixed columns.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/julian_date.h"

namespace cometpos {

// One line of the file. Angles in degrees, ecliptic and equinox of J2000.0.
struct MpcComet {
  CalendarDate perihelion;        // year, month, day (fractional, TT) as written
  float perihelionDistance = 0;   // q, AU
  float eccentricity = 0;         // e
  float argOfPerihelion = 0;      // omega, degrees
  float ascendingNode = 0;        // Omega, degrees
  float inclination = 0;          // i, degrees
  std::optional<float> absoluteMagnitude;  // H, magnitudes; none when blank
  std::optional<float> slope;              // n of 2.5 n log10 r (the file's "G"); none when blank
  std::string epoch;      // osculation epoch YYYYMMDD, empty when blank
  std::string name;       // designation and name, e.g. "C/2023 A3 (Tsuchinshan-ATLAS)"
  std::string reference;  // where the orbit was published, e.g. "MPEC 2024-R10"
};

// Where the elements come from, as a listing shows it: the reference (or
// "none") and the epoch when the line gives one, "MPEC 2024-R10, epoch 20240907".
std::string publishedIn(const MpcComet& comet);

// The names a line can be asked for, read without its numbers: the name
// field and, for a numbered comet, its number with the orbit type ("12P").
struct MpcNames {
  std::string name;
  std::string number;  // empty when unnumbered
};

MpcNames mpcNames(std::string_view line);

// Reads one line (its line end already removed). Nothing when a field that
// must hold a number does not, holds a value no comet has (q outside
// 0 < q <= 1000 AU, e outside 0..1000, an angle outside -360..720 degrees,
// the month outside 1..12, the day outside 0..32, the year outside
// -9999..9999, H or n beyond +-50), or the name is blank; fault then says
// which. Never reads past the line's end: a short line has blank fields. The
// text fields are kept as printableText shows them.
std::optional<MpcComet> parseMpcLine(std::string_view line, std::string* fault = nullptr);

// True when the query names the comet: case-insensitive, runs of blanks as
// one, equal to the whole name field, to the designation (the name before
// " (", or, numbered, before the "/"), or to the number with its letter.
bool mpcQueryMatches(const MpcNames& names, std::string_view query);

// What a search of a whole file found.
struct MpcSearch {
  enum class Result { Found, NotFound, Ambiguous, Malformed } result = Result::NotFound;
  MpcComet comet;                  // Found
  std::vector<std::string> names;  // NotFound: up to ten names containing the query;
                                   // Ambiguous: every name that matched
  int lineNumber = 0;              // Malformed: the line of the comet asked for (from 1)
  std::string fault;               // Malformed: what is wrong with it
};

// Searches the text of a file for the comet the query names; a line ends at
// LF, CR LF or CR alone. Lines that do not parse are skipped unless they are
// the comet asked for.
MpcSearch findMpcComet(std::string_view fileText, std::string_view query);

}  // namespace cometpos
