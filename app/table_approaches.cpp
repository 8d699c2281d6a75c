/*
 * Finds where a table's comet passes close to catalogued objects, and writes the report of those
 * approaches. The search gets the table's rows as a coarse track, and a function that computes the
 * comet's place at any instant between them. With a site, each approach is then judged visible or
 * not, and the hidden ones are removed if the command asks for visible rows. The writer computes
 * no approaches: it takes the finished list and puts the headers and limits around it.
 */
#include "app/table_approaches.h"

#include <algorithm>
#include <string>

#include "approach/approach_report.h"
#include "precise/file_elements.h"
#include "provenance/provenance.h"
#include "sky/figures.h"
#include "sky/sky.h"
#include "text/printable.h"

namespace cometpos {

std::vector<approach::CloseApproach> tableApproaches(const TableCommand& command, const CometRecord& comet,
                                                     const std::optional<Site>& site,
                                                     const std::vector<EphemerisRow>& rows) {
  if (!command.approaches) return {};
  std::vector<approach::TrackSample> track;
  track.reserve(rows.size());
  for (const EphemerisRow& row : rows) {
    // A row without a place stays in the track as an empty sample, so its instant is not lost.
    track.push_back({row.at, row.hasPlace ? std::optional(approach::SkyPlace{row.raRad, row.decRad}) : std::nullopt});
  }
  precise::PreciseComet file = precise::preciseComet(comet);
  file.absoluteMagnitude = file.slope = std::nullopt;
  const sky::CometBody body = sky::cometBody(file, command.motion);  // the rows' motion, between them too
  sky::Viewpoint view = site ? sky::siteViewpoint(*site) : sky::geocentricViewpoint();
  // Holds `view` and `body` by reference, so it must not be kept beyond this call.
  const approach::PlaceAt placeAt = [&](const Instant& at) -> std::optional<approach::SkyPlace> {
    const std::optional<sky::CometPlace> place = sky::cometAt(sky::skyFrameAt(view, at), body);
    if (!place) return std::nullopt;
    return approach::SkyPlace{place->place.raRad, place->place.decRad};
  };
  const ApproachSettings& asked = *command.approaches;
  std::vector<approach::CloseApproach> found =
      approach::closeApproaches(track, placeAt, {asked.withinArcmin, asked.dsoMag, asked.starMag});
  // Seen from the Earth's centre there is no horizon: `visible` stays unset and nothing is
  // filtered.
  if (!site) return found;
  // Whether each can be seen: the comet's apparent altitude and the Sun's
  // geometric one then, against --min-alt and --sun-below (the rows' rule).
  const VisibleRows rule = command.visible.value_or(VisibleRows{});
  for (approach::CloseApproach& a : found) {
    const sky::SkyFrame frame = sky::skyFrameAt(view, a.at);
    a.visible = sky::seenUnder(rule, sky::cometAt(frame, body), sky::sunAt(frame));
  }
  // Reading `visible` without a test is right only because the loop above has set it for every
  // approach.
  if (command.visible) std::erase_if(found, [](const approach::CloseApproach& a) { return !*a.visible; });
  return found;
}

bool writeTableApproaches(Channel& out, const TableCommand& command, const CometRecord& comet,
                          std::string_view elementsFile, const std::optional<Site>& site,
                          const std::vector<approach::CloseApproach>& approaches) {
  approach::ApproachReport report;
  report.headerLines = {comet.name, elementsSourceLine(comet, printableText(elementsFile))};
  report.scale = command.range.scale;
  if (command.engine == TableEngine::Precise) {
    // An empty range would give -1; the limit makes both header instants those of row 0.
    const std::int64_t last = std::max<std::int64_t>(ephemerisRows(command.range) - 1, 0);
    const Instant first = ephemerisInstant(command.range, 0);
    const Instant lastRow = ephemerisInstant(command.range, last);
    report.headerLines.push_back(motionHeaderLine(comet, command.motion, first, lastRow));
    if (std::string far = farFromEpochNote(comet, first, lastRow); !far.empty()) {
      report.headerLines.push_back(std::move(far));
    }
  }
  // Every scale but ut1 is labelled TT.
  const std::string scale = report.scale == TimeScale::ut1 ? "UT" : "TT";
  if (site) {
    report.headerLines.push_back(std::string(kTopocentricPlaceText) + " " + siteHeaderText(*site) +
                                 ", ICRS; dates and times " + scale);
  } else {
    report.headerLines.push_back(std::string(kGeocentricPlaceText) + "; dates and times " + scale);
  }
  if (command.approaches) {
    const ApproachSettings& asked = *command.approaches;
    report.limits = {asked.withinArcmin, asked.dsoMag, asked.starMag};
  }
  // Matches tableApproaches, which judges visibility only with a site.
  report.visibility = site.has_value();
  return approach::writeApproaches(out, approaches, report, command.csv);
}

}  // namespace cometpos
