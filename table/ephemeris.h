// A table of the comet's place over a range of dates, on one output channel:
// aligned text for reading, or CSV for programs.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "catalog/mpc_line.h"
#include "observer/site.h"
#include "text/channel.h"

namespace cometpos {

// The dates of a table: from, from + step, ... up to and including to, in
// days from 2000 January 1, 0h (TT).
struct EphemerisRange {
  double from = 0.0;
  double to = 0.0;
  double step = 1.0;  // days, > 0
};

// The most rows a table may have.
inline constexpr std::int64_t kMaxEphemerisRows = 10000000;

// The number of rows of the range: to counts when it is within a
// billionth of a step of a row.
std::int64_t ephemerisRows(const EphemerisRange& range);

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

// Writes the table of the comet over the range: a few header lines (the
// comet, where its elements come from, the frame and the time scale) and
// aligned columns, or with csv a header row and one record a date (RFC 4180).
//
// With a site (the precise engine only; the classic one ignores it) the
// range is in days from 2000 January 1, 0h UT (UT1, taken for UTC), TT = UT
// + ΔT (timescale/delta_t.h); the place is topocentric (light time from the
// site), and each row adds the apparent altitude (refraction at 10 °C and
// 1010 hPa), the azimuth from north through east, the airmass and the Sun's
// apparent altitude (observer/observed_place.h). The header names the site
// and the ΔT of the first row; the CSV's first column is date_ut (ending in
// Z) and alt_deg, az_deg, airmass, sun_alt_deg follow the others.
// Stops early when the channel fails; false then.
bool writeEphemeris(Channel& out, const CometRecord& comet, std::string_view elementsFile,
                    const EphemerisRange& range, bool csv, TableEngine engine = TableEngine::Precise,
                    const std::optional<Site>& site = std::nullopt);

}  // namespace cometpos
