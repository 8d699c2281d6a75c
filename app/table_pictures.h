// The pictures a table command draws from the rows of its table: the finder
// chart of the track and the brightness graph, as SVG text (no file I/O).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "approach/close_approaches.h"
#include "catalog/mpc_line.h"
#include "cli/options.h"
#include "table/ephemeris.h"

namespace cometpos::sky {
struct SkyCatalogues;
}

namespace cometpos {

// The stars a chart is drawn on: the catalogues (nullptr: the built-in ones)
// and, when Tycho-2 could not be had, the note its corner shows.
struct ChartStarSource {
  const sky::SkyCatalogues* catalogues = nullptr;
  std::string note;
};

// The finder chart of the rows: the track through every row's place (in the
// table's frame, whatever place the rows carry), a mark labelled with the
// row's date "YYYY-MM-DDTHH:MM" (TT) at readable intervals, m1 at the first
// and last mark; the field, the faintest stars and deep-sky objects, the
// field of view and the view from the command's --field, --chart-mag,
// --dso-mag, --fov and --view; the approaches (--approaches) listed in a
// corner, their times on the table's scale; the stars of `stars`, carried
// by their proper motions to the first row's date. The title: the comet's name, the
// dates, the element file with its reference and epoch (all escaped by the
// writer).
std::string tableChartSvg(const TableCommand& command, const CometRecord& comet,
                          std::string_view elementsFile, const std::vector<EphemerisRow>& rows,
                          const std::vector<approach::CloseApproach>& approaches = {},
                          const ChartStarSource& stars = {});

// The brightness graph of the rows: m1 and the elongation against the date
// (TT; UT with a site), one vertex per row; the same title. With a site (the
// precise table) also the best altitude of each row's night: the comet's
// highest within that night's observing windows, none without one.
std::string tablePlotSvg(const TableCommand& command, const CometRecord& comet, std::string_view elementsFile,
                         const std::vector<EphemerisRow>& rows, const std::optional<Site>& site = std::nullopt);

}  // namespace cometpos
