// The comet's best altitude night after night, for a graph of many dates.
#pragma once

#include <optional>
#include <vector>

#include "night/night.h"

namespace cometpos::night {

// The date whose night (nightOf) holds the instant: the one whose local mean
// noon at the site (12h UT less the longitude in hours) is the last at or
// before the instant's UT.
CivilDay nightDateOf(const Instant& at, const Site& site);

// For each instant, the comet's best altitude in the night that holds it
// (nightDateOf): the highest apparent altitude, degrees, of the best moments
// of its observing windows that night (observingWindows, with the settings),
// none when it has no window then or the instant is not finite. Each night is
// searched once however many instants fall in it, with one viewpoint of the
// site for all.
std::vector<std::optional<double>> bestAltitudeOfEachNight(const Site& site, const sky::CometBody& comet,
                                                           const std::vector<Instant>& instants,
                                                           const NightSettings& settings);

}  // namespace cometpos::night
