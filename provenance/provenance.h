// What a table, its close approaches, its pictures and an export say of
// where their figures come from: the comet's elements, its motion, the frame
// of its places and the site they are seen from. One wording for all of
// them; the words of untrusted text (a site's code and name) made printable.
#pragma once

#include <string>
#include <string_view>

#include "catalog/mpc_line.h"
#include "observer/site.h"
#include "requests/motion_settings.h"
#include "timescale/instant.h"

namespace cometpos {

// The frames of the places.
// The precise engine's from the Earth's centre.
inline constexpr std::string_view kGeocentricPlaceText =
    "astrometric place with light time, ICRS (mean equator and equinox J2000.0)";
// The precise engine's from a site: followed by the site, or by ", ICRS ...".
inline constexpr std::string_view kTopocentricPlaceText = "topocentric astrometric place with light time from the site";
// The classic engine's.
inline constexpr std::string_view kClassicPlaceText =
    "astrometric place, mean equator and equinox J2000.0, no light time";
// Exported elements'.
inline constexpr std::string_view kExportedElementsFrameText = "heliocentric, ecliptic and equinox J2000.0";

// "elements of J2000.0 from CometEls.txt, reference MPEC 2024-T27": where
// the comet's elements come from (the file's name as given).
std::string elementsSourceLine(const CometRecord& comet, std::string_view elementsFile);

// A site's coordinates: "48.21000° N, 16.37000° E, 200 m".
std::string siteCoordinatesText(const Site& site);

// A site as the headers name it: "568 Mauna Kea, 19.82600° N, 155.47200° W,
// 4163 m (WGS84)", the code and name (printable) only when it has a code.
std::string siteHeaderText(const Site& site);

// The line on the comet's motion (sky/sky.h, motionUsed) over instants from
// `first` to `last`: "perturbed by the planets from the elements' epoch
// 20240907" (with the outgassing when given, and "; rows before 1000 or
// after 3000 two-body" when instants lie there), "two-body motion", or
// two-body motion and why.
std::string motionHeaderLine(const CometRecord& comet, const MotionSettings& motion, const Instant& first,
                             const Instant& last);

// precise::farFromEpochText for instants from `first` to `last`, or empty
// when they lie within a year of the comet's epoch (or it has none).
std::string farFromEpochNote(const CometRecord& comet, const Instant& first, const Instant& last);

// An export's words for the motion: "osculating elements integrated under
// the planets from the elements' epoch" (and outgassing when given), or
// "two-body motion: the elements of the element file unchanged".
std::string exportedMotionText(const MotionSettings& motion);

}  // namespace cometpos
