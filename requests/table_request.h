// What a command asks of a table: its dates, the computation, the
// magnitudes and the rows kept. Plain data, for the command line too.
#pragma once

#include <string>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "timescale/instant.h"

namespace cometpos {

// A date of a table: days from kDayZeroJd on the time scale of the range
// that holds it (EphemerisRange::scale, chosen at run time), so neither a
// TtDays nor a UtDays: it becomes an instant only with that scale
// (ephemerisInstant).
struct TableClock;
using TableDays = ClockDays<TableClock>;

// The dates of a table as typed: from, from + step, ... up to and including
// to, on the range's own time scale (as the command line chooses it,
// tableTimeScale: TT, or UT with a site). ephemerisInstant
// (table/ephemeris.h) makes a row's instant of it.
struct EphemerisRange {
  TableDays from;     // days from kDayZeroJd on `scale`
  TableDays to;       // the same
  double step = 1.0;  // a duration, days, > 0
  TimeScale scale = TimeScale::tt;
};

// The most rows a table may have.
inline constexpr std::int64_t kMaxEphemerisRows = 10000000;

// The number of rows of the range: to counts when it is within a
// millisecond of a row (within half a step, for a step below two).
inline std::int64_t ephemerisRows(const EphemerisRange& range) {
  const double slack = std::min(1e-3 / 86400.0, range.step / 2);
  const double steps = std::floor((range.to - range.from + slack) / range.step);
  if (!(steps >= 0.0)) return 0;
  if (steps >= static_cast<double>(kMaxEphemerisRows)) return kMaxEphemerisRows + 1;
  return static_cast<std::int64_t>(steps) + 1;
}

// Which computation gives a table its figures.
enum class TableEngine {
  // Double precision (precise/): two-body motion from the elements as the
  // file writes them, the Earth from ERFA's eraEpv00, the astrometric place
  // with light time; RA to 0.01 s, Dec to 0.1", distances to 1e-9 AU.
  Precise,
  // The dialogue's own per-date function, from the calendar date of each
  // row: the very figures the dialogue reports, written as it writes them.
  Classic,
};

// The time scale of a table's dates: the one chosen (--ut, --tt), else UT
// for the precise engine seen from a site, TT otherwise (the classic engine
// ignores a site and is TT).
constexpr TimeScale tableTimeScale(TableEngine engine, bool seenFromSite,
                                   std::optional<TimeScale> chosen = std::nullopt) {
  if (engine == TableEngine::Classic) return TimeScale::tt;
  if (chosen) return *chosen;
  return seenFromSite ? TimeScale::ut1 : TimeScale::tt;
}

// Parameters of the total magnitude m1 = H + 5 log10 delta + 2.5 n log10 r
// given in place of the element file's.
struct MagnitudeParameters {
  float absolute;  // H, magnitudes
  float slope;     // n
  // Empty: typed (--magnitude H,N); else the words of the law fitted to
  // observations (--magnitude fit), as the header names it.
  std::string fitted = {};
};

// Which rows a table seen from a site keeps with --visible: those where the
// comet's apparent (refracted) altitude is at least minAltitudeDeg and the
// Sun's geometric altitude at most sunBelowDeg.
struct VisibleRows {
  double minAltitudeDeg = 10.0;  // --min-alt
  double sunBelowDeg = -12.0;    // --sun-below
};

}  // namespace cometpos
