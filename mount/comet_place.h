// The comet's place a mount is pointed at: the program's own topocentric
// apparent place of date (observer/apparent_place.h, no refraction), with
// its observed altitude and azimuth and its angle from the Sun.
#pragma once

#include <optional>

#include "mount/pointing_rules.h"
#include "sky/sky.h"

namespace cometpos::mount {

// The place of the comet at the instant (UT; TT from ΔT, as a table's dates
// seen from a site are taken) from the viewpoint's site (which must have
// one): the right ascension and declination of the ra_app_deg and
// dec_app_deg columns (within 0.01" of eraAtco13 at zero pressure), the
// apparent altitude and azimuth of the alt and az columns (refraction at
// 10 °C and 1010 hPa), the angle from the Sun's observed place, before
// refraction. None when the motion gives no place.
std::optional<PointingPlace> cometPointingPlace(sky::Viewpoint& view, const sky::CometBody& comet, UtDays at);

}  // namespace cometpos::mount
