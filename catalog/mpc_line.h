// One line of the Minor Planet Center's one-line comet format (the file it
// publishes as CometEls.txt): one comet a line, fixed columns.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "calendar/julian_date.h"
#include "orbit/orbit_types.h"
#include "precise/orbit.h"

namespace cometpos {

// A comet as its line gives it: the elements (angles of the ecliptic and
// equinox J2000.0) and the file's own fields.
struct CometRecord {
  CometElements elements;   // perihelion date as a Julian date (TT); equinox J2000
  // The same elements read again in double for the double-precision engine,
  // the perihelion as a two-part TT Julian date. A perihelion year or month
  // that is not a whole number (no real line has one) leaves q NaN, an orbit
  // the engine refuses.
  precise::EclipticJ2000Elements elementsJ2000;
  CalendarDate perihelion;  // year, month, day (fractional, TT) as written
  std::optional<float> absoluteMagnitude;  // H, magnitudes; none when blank
  std::optional<float> slope;              // n of 2.5 n log10 r (the file's "G"); none when blank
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

// Reads one line (its line end already removed). Nothing when a field that
// must hold a number does not, holds a value no comet has (q outside
// 1e-4..1000 AU, e outside 0..1000, an angle outside -360..720 degrees, the
// month outside 1..12, the day outside 0..32, the year outside -9999..9999,
// H or n beyond +-50), or the name is blank; fault then says
// which. Never reads past the line's end: a short line has blank fields. The
// text fields are kept as printableText shows them.
std::optional<CometRecord> parseMpcLine(std::string_view line, std::string* fault = nullptr);

}  // namespace cometpos
