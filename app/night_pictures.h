// The pictures of the night command, as SVG text (no file I/O): the
// altitudes through one night, and the nights one after another.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "night/plan.h"
#include "observer/site.h"

namespace cometpos {

// A comet drawn in the night's picture: its name, its motion and the
// windows to mark.
struct PlottedComet {
  std::string name;
  sky::CometBody body;
  std::vector<night::ObservingWindow> windows;
};

// The night of the sky (prepareNightSky for the command's date at the site):
// the comets' apparent altitudes (the first ten) and the Moon's, a vertex
// every 5 minutes or less, over the night from an hour before the Sun's
// setting to an hour after its rising (whole hours of UT; the whole night
// when it does not set or rise in it), the twilights, the command's
// --min-alt and the comets' windows; with --local-time the local clock's
// hours on a second axis. `what` names the night's comets in the title.
std::string nightPlotSvg(const NightCommand& command, const Site& site, night::NightSky& sky,
                         const std::vector<PlottedComet>& comets, std::string_view what);

// A comet's nights (nightsOfComet): each night's window minutes (0 without
// a window), its minutes without the Moon, the best altitude and the
// Moon's lit fraction.
std::string cometNightsSvg(const NightCommand& command, const Site& site, std::string_view cometName,
                           const std::vector<night::NightRecord>& records);

// The comets of a range of nights (cometsOverNights), the ten brightest:
// each one's qualifying window minutes night by night (0 on the others) and
// its best altitude then, with the Moon's lit fraction.
std::string rangeListSvg(const NightCommand& command, const Site& site, const night::RangeList& list);

}  // namespace cometpos
