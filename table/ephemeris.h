// A table of the comet's place over a range of dates, on one output channel:
// aligned text for reading, or CSV for programs.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/mpc_line.h"
#include "observer/site.h"
#include "requests/motion_settings.h"
#include "requests/table_request.h"
#include "table/table_columns.h"
#include "text/channel.h"
#include "text/progress.h"
#include "timescale/instant.h"

namespace cometpos {

// The instant of a row (from 0) of the range: from + row x step on the
// range's scale, computed afresh for each row, never summed; in whole
// seconds when the step and from are whole seconds, so that an hourly table
// stays on the hour however long it runs; the other scale from ΔT
// (timescale/delta_t.h: instantOfDays).
Instant ephemerisInstant(const EphemerisRange& range, std::int64_t row);

// What a row of the table shows, for a picture drawn from the same figures.
struct EphemerisRow {
  Instant at;                 // the row's instant (its date as written: daysOn(at, range.scale))
  bool hasPlace;              // false for a row OUT OF RANGE (the figures below are NaN)
  double raRad;               // the row's right ascension, radians (frame of the table)
  double decRad;              // the row's declination, radians
  double elongationDeg;       // elongation from the Sun, degrees
  std::optional<double> m1;   // total magnitude, when the row shows one
};

// A time zone's offset from UT and its abbreviation at one instant.
struct ZoneOffset {
  std::int64_t offsetSeconds = 0;  // local time less UT, seconds (east of Greenwich positive)
  std::string abbreviation;        // "CEST", as the zone names it (written with control characters replaced)
};

// The local time zone at an instant given as Unix seconds of UT (seconds
// from 1970 January 1, 0h UT, leap seconds not counted); nothing when it
// cannot say.
using LocalZone = std::function<std::optional<ZoneOffset>(std::int64_t unixSeconds)>;

// How a table is computed and written, besides its comet and its dates.
struct TableSettings {
  bool csv = false;
  TableEngine engine = TableEngine::Precise;
  MotionSettings motion;                    // the precise engine's: perturbed, or two-body (--two-body)
  std::optional<MagnitudeParameters> magnitude;  // in place of the file's H and n
  std::optional<Site> site;                      // seen from a site (the precise engine only)
  std::optional<VisibleRows> visible;            // with a site: only the rows where it can be seen
  bool text = true;  // false: nothing is written, the rows are only kept (a command that replaces the table)
  // The precise table's columns after its date (table/table_columns.h), in
  // their order; none: the default ones. A site's column in a table without
  // a site is left out.
  std::optional<ColumnChoice> columns;
  // With a site: the dates written in this zone's local time besides UT,
  // and the zone's name as the header gives it ("Australia/Sydney").
  LocalZone localZone;
  std::string localZoneName;
  Progress progress;  // hears of the rows computed, every 1,024th
};

// A table's settings: its form and engine, the rest as by default.
inline TableSettings tableSettings(bool csv, TableEngine engine = TableEngine::Precise) {
  TableSettings settings;
  settings.csv = csv;
  settings.engine = engine;
  return settings;
}

// What a table has to say besides its rows, for standard error.
struct TableNotes {
  // The rows the comet's integration could not reach: how many, the first
  // one's date and why ("2 rows have no place, from 2031-05-02 00:00 TT: the
  // path passes inside Jupiter"); empty when every row the motion can give
  // has its place.
  std::string noPlace;
  // The dates' gap from the elements' epoch when more than a year
  // (precise::farFromEpochText); empty when nearer.
  std::string farFromEpoch;
};

// What the columns need (FigureNeed bits) in a table with or without a site
// (a site's column is left out of a table without one).
unsigned columnNeeds(const ColumnChoice& columns, bool seenFromSite);

// The unrounded figure a column's CSV cell writes, in the CSV's unit
// (degrees for the places); NaN when the row lacks it, and for the
// constellation.
double csvFigure(const TableColumn& column, const ColumnFigures& figures);

// Writes the table of the comet over the range: a few header lines (the
// comet, where its elements come from, the frame and the time scale) and
// aligned columns, or with csv a header row and one record a date (RFC 4180).
// With the precise engine each row's figures come from sky/ (sky/figures.h:
// rowAt); with the classic one each date is computed by the dialogue's own
// per-date geometry from the calendar date of its row (classic/position:
// dateFiguresAt). The text table shows the minute of each row, the CSV its
// second when from or the step is not a whole minute. Given magnitude
// parameters take the place of the file's H and n (the text header says
// so). The last column of every table is the IAU constellation of the
// place (skydata/: Roman 1987), its three-letter abbreviation. Stops early
// when the channel fails; false then. With `rows`, each row written is also
// appended there, with the figures it shows (unrounded); without
// settings.text nothing is written and the rows are kept all the same.
//
// The dates are on the range's scale (the classic engine's on TT, whatever
// the range says). With a site (the precise engine only; the classic one
// ignores it) the range is usually on UT (UT1, taken for UTC), TT = UT + ΔT
// (timescale/delta_t.h); the place is topocentric (light time from the
// site), and each row adds the apparent altitude (refraction at 10 °C and
// 1010 hPa), the azimuth from north through east, the airmass, the Sun's
// apparent altitude (observer/observed_place.h), and the Moon's apparent
// altitude, its distance from the comet and its illuminated fraction
// (sky/sky.h). The header names the site and the ΔT of the first row; the
// CSV's first column is date_ut (ending in Z) and alt_deg, az_deg, airmass,
// sun_alt_deg, moon_alt_deg, moon_sep_deg, moon_illum follow the others.
//
// The precise table's columns are those of table/table_columns.h that the
// settings choose, in their order (the default ones without a choice; the
// text table of a comet without H and n leaves out m1 unless it is chosen),
// each figure computed only when a column shows it (sky/figures.h:
// figuresAt). With chosen columns the header's last line before the
// headings says what the columns are, when they need a word.
//
// With a local zone (a site's table only) the text's dates are local, with
// the zone's abbreviation after the time (a column as wide as the widest
// abbreviation of the table's first year and last row), and the CSV adds
// date_local after date_ut: the local date and time with the zone's offset
// from UT, ISO 8601 ("2024-10-14T23:05+02:00"); a row whose zone cannot be
// had is written in UT (text) or with an empty date_local.
//
// The precise engine's comet moves as settings.motion asks (sky/sky.h,
// cometMotion): by default integrated under the planets from the elements'
// epoch (the line's YYYYMMDD, 0h TT), two-body from a line without one and
// at dates outside the planets' years 1000-3000; the text header says which
// motion and from which epoch, and when rows fall outside those years. A
// row the integration cannot reach has no place (OUT OF RANGE, empty
// fields), and `notes` says how many and why.
bool writeEphemeris(Channel& out, const CometRecord& comet, std::string_view elementsFile,
                    const EphemerisRange& range, const TableSettings& settings,
                    std::vector<EphemerisRow>* rows = nullptr, TableNotes* notes = nullptr);

}  // namespace cometpos
