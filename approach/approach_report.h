// The list of close approaches as a command writes it: aligned text for
// reading, or CSV for programs.
#pragma once

#include <string>
#include <vector>

#include "approach/close_approaches.h"
#include "text/channel.h"
#include "timescale/instant.h"

namespace cometpos::approach {

// What the list says besides the approaches.
struct ApproachReport {
  std::vector<std::string> headerLines;  // the comet, its elements, the place (untrusted: made printable)
  TimeScale scale = TimeScale::tt;       // of the times: TT, or UT seen from a site
  ApproachLimits limits;
  // Seen from a site: each approach's `visible` in a column of its own
  // (text and CSV, after the position angle), "yes" or "no".
  bool visibility = false;
};

// The instant of an approach on the scale, rounded to the minute:
// "2024-04-14 03:12" (separator ' ') or "2024-04-14T03:12" ('T').
std::string approachTimeText(const CloseApproach& approach, TimeScale scale, char separator);

// Writes the approaches, in their order. Text: the header lines, a line
// naming the limits, the column heads and one line an approach (object,
// type, magnitude to 0.1, date and time, separation in arc-minutes to 0.1,
// position angle of the object from the comet in degrees to 1), or "none"
// after the heads; then a line for each least separation at the start or
// the end of the range (RangeEnd), which is no approach: "closest at the
// start of the range: OBJECT (TYPE, MAG) DATE TIME, SEP′, PA N°". CSV (RFC
// 4180, lines ending CR LF): the header
// object,type,mag,time_tt,separation_arcmin,pa_deg (time_ut seen from a
// site, each time then ending in Z), the object's name as a text cell, the
// magnitude and the separation to 0.01, the position angle to 0.1, the time
// "YYYY-MM-DDTHH:MM"; the approaches only (not the range's ends). With
// report.visibility a last column, visible (yes or no). False when the
// channel fails.
bool writeApproaches(Channel& out, const std::vector<CloseApproach>& approaches, const ApproachReport& report,
                     bool csv);

}  // namespace cometpos::approach
