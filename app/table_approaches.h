// The close approaches a table command lists instead of its table
// (--approaches): found on the rows of its table and refined with the
// comet's place at any instant, from the table's observer.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "approach/close_approaches.h"
#include "catalog/mpc_line.h"
#include "cli/options.h"
#include "observer/site.h"
#include "table/ephemeris.h"
#include "text/channel.h"

namespace cometpos {

// The approaches of the command's settings along the rows (in the table's
// frame: astrometric from the Earth's centre, or topocentric from the site),
// each refined with the precise engine's place seen from the same observer
// (sky/sky.h: skyFrameAt, cometAt) at the instants between the rows.
std::vector<approach::CloseApproach> tableApproaches(const TableCommand& command, const CometRecord& comet,
                                                     const std::optional<Site>& site,
                                                     const std::vector<EphemerisRow>& rows);

// The list on `out` as approach/approach_report.h writes it, text or CSV as
// the command asks; the text's header names the comet, the element file, the
// place and the time scale as the table's does. False when the channel fails.
bool writeTableApproaches(Channel& out, const TableCommand& command, const CometRecord& comet,
                          std::string_view elementsFile, const std::optional<Site>& site,
                          const std::vector<approach::CloseApproach>& approaches);

}  // namespace cometpos
