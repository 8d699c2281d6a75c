// The columns a precise table may show after its date: one row each, with
// its CSV name, its text heading and width, whether it needs a site, which
// figure of the row it writes and in which form. Plain data, for the command
// line too (which reads the names from here and links no engine).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "sky/row_figures.h"

namespace cometpos {

// The figures of one row that its columns may show (sky/row_figures.h).
using ColumnFigures = sky::RowFigures;

// How a cell writes its figure.
enum class CellForm {
  Fixed,             // the figure with the column's decimals
  DegreesOfRadians,  // an angle in radians written in degrees with the decimals
  Azimuth,           // degrees with the decimals, one that rounds to 360 written as 0
  HoursMinutes,      // a right ascension in radians as "hh mm ss.ss"
  DegreesMinutes,    // a declination in radians as "+dd mm ss.s"
  Word,              // the row's constellation (no figure)
};

// What a row must compute for a column, as bits of a set (sky/row_figures.h).
using FigureNeed = sky::FigureNeed;
using enum sky::FigureNeed;

// One column. The text cell stands at the right of `width` columns (at least
// one blank before it), "-" for a figure the row lacks; the CSV cell is the
// figure or empty.
struct TableColumn {
  std::string_view name;     // the CSV name, and the name --columns takes
  std::string_view heading;  // the text heading, at the right of the column
  int width;                 // the text column's width, its blanks before included
  bool siteOnly;             // only in a table seen from a site
  bool byDefault;            // in the table when --columns does not choose
  unsigned needs;            // FigureNeed bits
  std::optional<double> ColumnFigures::* figure;  // nullptr for a Word
  CellForm textForm;
  int textDecimals;
  CellForm csvForm;
  int csvDecimals;
  std::string_view note;  // the header's word on it when columns are chosen; empty for none
};

// The columns in the order of --columns all; the default ones in the order
// the tables have always had them.
inline constexpr TableColumn kTableColumns[] = {
    {"ra_deg", "RA (h m s)", 14, false, true, kNeedsNothing, &ColumnFigures::raRad,
     CellForm::HoursMinutes, 0, CellForm::DegreesOfRadians, 7, {}},
    {"dec_deg", "Dec (\u00B0 ' \")", 14, false, true, kNeedsNothing, &ColumnFigures::decRad,
     CellForm::DegreesMinutes, 0, CellForm::DegreesOfRadians, 7, {}},
    {"ra_app_deg", "RA app (h m s)", 15, false, false, kNeedsApparent, &ColumnFigures::raApparentRad,
     CellForm::HoursMinutes, 0, CellForm::DegreesOfRadians, 7,
     "RA app, Dec app: the apparent place, true equator and equinox of date, no refraction"},
    {"dec_app_deg", "Dec app (\u00B0 ' \")", 16, false, false, kNeedsApparent, &ColumnFigures::decApparentRad,
     CellForm::DegreesMinutes, 0, CellForm::DegreesOfRadians, 7,
     "RA app, Dec app: the apparent place, true equator and equinox of date, no refraction"},
    {"hour_angle_h", "HA (h)", 9, true, false, kNeedsApparent | kNeedsHourAngle, &ColumnFigures::hourAngleH,
     CellForm::Fixed, 3, CellForm::Fixed, 6, "HA: the local apparent hour angle, west positive"},
    {"delta_au", "delta (AU)", 14, false, true, kNeedsNothing, &ColumnFigures::deltaAu,
     CellForm::Fixed, 9, CellForm::Fixed, 10, {}},
    {"r_au", "r (AU)", 14, false, true, kNeedsNothing, &ColumnFigures::rAu, CellForm::Fixed, 9, CellForm::Fixed, 10, {}},
    {"rdot_km_s", "rdot (km/s)", 13, false, false, kNeedsRates, &ColumnFigures::rdotKmS,
     CellForm::Fixed, 3, CellForm::Fixed, 6, "rdot, deldot: the rates of r and delta, positive receding"},
    {"deldot_km_s", "deldot (km/s)", 15, false, false, kNeedsRates, &ColumnFigures::deldotKmS,
     CellForm::Fixed, 3, CellForm::Fixed, 6, "rdot, deldot: the rates of r and delta, positive receding"},
    {"elongation_deg", "elong (\u00B0)", 10, false, true, kNeedsNothing, &ColumnFigures::elongationDeg,
     CellForm::Fixed, 1, CellForm::Fixed, 5, {}},
    {"phase_deg", "phase (\u00B0)", 10, false, false, kNeedsPhase, &ColumnFigures::phaseDeg,
     CellForm::Fixed, 1, CellForm::Fixed, 5, "phase: the Sun-comet-observer angle, geometric"},
    {"m1", "m1", 7, false, true, kNeedsNothing, &ColumnFigures::m1, CellForm::Fixed, 1, CellForm::Fixed, 2, {}},
    {"motion_arcsec_per_min", "motion (\u2033/min)", 16, false, true, kNeedsMotion, &ColumnFigures::motionArcsecPerMin,
     CellForm::Fixed, 3, CellForm::Fixed, 5, {}},
    {"motion_pa_deg", "PA (\u00B0)", 8, false, true, kNeedsMotion, &ColumnFigures::motionPaDeg,
     CellForm::Fixed, 1, CellForm::Fixed, 3, {}},
    {"psang_deg", "anti-Sun (\u00B0)", 13, false, false, kNeedsTails, &ColumnFigures::antisolarPaDeg,
     CellForm::Fixed, 1, CellForm::Fixed, 3,
     "anti-Sun: the position angle of the extended Sun-comet radius vector"},
    {"psamv_deg", "anti-v (\u00B0)", 11, false, false, kNeedsTails, &ColumnFigures::antiVelocityPaDeg,
     CellForm::Fixed, 1, CellForm::Fixed, 3,
     "anti-v: the position angle of the comet's negative heliocentric velocity"},
    {"alt_deg", "alt (\u00B0)", 9, true, true, kNeedsNothing, &ColumnFigures::altitudeDeg,
     CellForm::Fixed, 1, CellForm::Fixed, 5, "alt: apparent altitude, refraction at 10 \u00B0C and 1010 hPa"},
    {"az_deg", "az (\u00B0)", 8, true, true, kNeedsNothing, &ColumnFigures::azimuthDeg,
     CellForm::Azimuth, 1, CellForm::Azimuth, 5, "az: from north through east"},
    {"airmass", "airm", 7, true, true, kNeedsNothing, &ColumnFigures::airmass,
     CellForm::Fixed, 2, CellForm::Fixed, 3, "airm: airmass"},
    {"sun_alt_deg", "sun (\u00B0)", 9, true, true, kNeedsSun, &ColumnFigures::sunAltitudeDeg,
     CellForm::Fixed, 1, CellForm::Fixed, 5, "sun: the Sun's altitude"},
    {"moon_alt_deg", "moon (\u00B0)", 10, true, true, kNeedsMoon, &ColumnFigures::moonAltitudeDeg,
     CellForm::Fixed, 1, CellForm::Fixed, 5, "moon: the Moon's altitude"},
    {"moon_sep_deg", "sep (\u00B0)", 9, true, true, kNeedsMoon, &ColumnFigures::moonSeparationDeg,
     CellForm::Fixed, 1, CellForm::Fixed, 5, "sep: the Moon's distance from the comet"},
    {"moon_illum", "illum", 7, true, true, kNeedsMoon, &ColumnFigures::moonIlluminated,
     CellForm::Fixed, 2, CellForm::Fixed, 3, "illum: the Moon's lit fraction"},
    {"glon_deg", "glon (\u00B0)", 10, false, false, kNeedsGalactic, &ColumnFigures::galacticLongitudeDeg,
     CellForm::Fixed, 3, CellForm::Fixed, 7, "glon, glat: galactic coordinates (IAU 1958)"},
    {"glat_deg", "glat (\u00B0)", 9, false, false, kNeedsGalactic, &ColumnFigures::galacticLatitudeDeg,
     CellForm::Fixed, 3, CellForm::Fixed, 7, "glon, glat: galactic coordinates (IAU 1958)"},
    {"constellation", "con", 5, false, true, kNeedsConstellation, nullptr, CellForm::Word, 0, CellForm::Word, 0, {}},
};

inline constexpr std::size_t kTableColumnCount = std::size(kTableColumns);

// The columns a table shows, as indices of kTableColumns in their order.
using ColumnChoice = std::vector<std::size_t>;

// The column of a CSV name; nothing for a name that is none.
constexpr std::optional<std::size_t> tableColumnNamed(std::string_view name) {
  for (std::size_t i = 0; i < kTableColumnCount; ++i) {
    if (kTableColumns[i].name == name) return i;
  }
  return std::nullopt;
}

// The default columns, or every column (--columns all), of a table with or
// without a site.
inline ColumnChoice tableColumns(bool seenFromSite, bool all) {
  ColumnChoice columns;
  for (std::size_t i = 0; i < kTableColumnCount; ++i) {
    const TableColumn& c = kTableColumns[i];
    if ((all || c.byDefault) && (seenFromSite || !c.siteOnly)) columns.push_back(i);
  }
  return columns;
}

namespace detail {

consteval std::size_t columnNamesLength() {
  std::size_t length = 0;
  for (const TableColumn& c : kTableColumns) length += c.name.size() + 1;
  return length;
}

constexpr std::string_view kAll = "all";

// Every column's name and "all", '|' between them.
consteval std::array<char, columnNamesLength() + kAll.size()> columnChoices() {
  std::array<char, columnNamesLength() + kAll.size()> text{};
  std::size_t at = 0;
  for (const TableColumn& c : kTableColumns) {
    for (const char ch : c.name) text[at++] = ch;
    text[at++] = '|';
  }
  for (const char ch : kAll) text[at++] = ch;
  return text;
}

inline constexpr auto kColumnChoicesText = columnChoices();

}  // namespace detail

// What --columns takes, '|' between them: every column's name
// ("ra_deg|dec_deg|...|constellation"), then "all" for every column.
inline constexpr std::string_view kTableColumnChoices{detail::kColumnChoicesText.data(),
                                                      detail::kColumnChoicesText.size()};

// Names are unique and are no word of the command line's own ("all").
consteval bool columnNamesAreUnique() {
  for (std::size_t i = 0; i < kTableColumnCount; ++i) {
    if (kTableColumns[i].name == "all" || kTableColumns[i].name.empty()) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (kTableColumns[i].name == kTableColumns[j].name) return false;
    }
  }
  return true;
}
static_assert(columnNamesAreUnique());

}  // namespace cometpos
