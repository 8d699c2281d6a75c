// The rules of pointing a mount at a comet, free of any server: where it
// is pointed, when it must not be, the custom tracking rates that follow
// the comet, when a new goto is due, and the checks every value that comes
// from a device passes before it is used.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "observer/site.h"

namespace cometpos::mount {

// The sidereal rate as INDI's mounts take it, arc-seconds of hour angle per
// second of time (360° in a sidereal day of 86164.0905 s).
inline constexpr double kSiderealArcsecPerSecond = 15.041067;

// Where the comet is, seen from the site at one instant, with what the
// safety rules need.
struct PointingPlace {
  double raHours = 0.0;           // topocentric apparent right ascension, true equinox of date, hours 0 .. 24
  double decDeg = 0.0;            // topocentric apparent declination, true equator of date, degrees
  double altitudeDeg = 0.0;       // observed altitude, refraction included, degrees
  double azimuthDeg = 0.0;        // observed azimuth from north through east, degrees
  double sunSeparationDeg = 0.0;  // the angle from the Sun's centre, degrees 0 .. 180
};

// The safety limits of every goto.
struct SafetyLimits {
  double minAltitudeDeg = 10.0;  // --min-alt
  double sunKeepoutDeg = 15.0;   // --sun-keepout: whatever the Sun's altitude
};

// Why the mount must not be sent to the place: below the altitude limit, or
// within the keep-out of the Sun (one line, without "cometpos: "). Nothing
// when it may.
std::optional<std::string> pointingRefusal(const PointingPlace& place, const SafetyLimits& limits);

// A rate on each axis of the sky or of the mount, arc-seconds per second of time.
struct AxisRates {
  double ra = 0.0;   // of right ascension (not of the great circle: no cos Dec)
  double dec = 0.0;  // of declination
};

// The comet's apparent motion from two of its places `seconds` apart (the
// central difference when they straddle the instant): dRA/dt, the shorter
// way round through 0h, and dDec/dt.
AxisRates placeRates(const PointingPlace& before, const PointingPlace& after, double seconds);

// The side of the pier the mount's tube is on (TELESCOPE_PIER_SIDE).
enum class PierSide { unknown, east, west };

// The custom tracking rates (TELESCOPE_TRACK_RATE) that follow a motion in
// the sky: INDI's RA rate is the hour-angle axis's, so sidereal less
// dRA/dt; the Dec rate dDec/dt, reversed on the west side of the pier,
// where the declination axis runs the other way (the simulator's, as a
// German mount's after the meridian flip).
AxisRates mountRates(const AxisRates& sky, PierSide side);

// The angle between two places of the same equator, arc-seconds (eraSeps).
double separationArcsec(double raHours1, double decDeg1, double raHours2, double decDeg2);

// The error the mount will have in `seconds`: the angle between where it
// goes from its place now at the sky rates it follows (zero while it tracks
// at the sidereal rate) and the comet's place then.
double predictedErrorArcsec(double mountRaHours, double mountDecDeg, const AxisRates& followed, double seconds,
                            const PointingPlace& cometThen);

// When a tracking run sends a new goto.
struct RecentreRule {
  double limitArcsec = 20.0;   // --recenter
  double everyMinutes = 10.0;  // --recenter-every
};

enum class Recentre {
  no,
  error,  // the predicted error would pass the limit
  due,    // the time since the last goto has come to everyMinutes
};

Recentre recentreDecision(double predictedErrorArcsec, double minutesSinceGoto, const RecentreRule& rule);

// Two sites differ enough to say so: more than 0.01° in latitude or in
// longitude (either way round the date line), or more than 100 m in height.
bool sitesDiffer(const Site& a, const Site& b);

// The checks of the values a device gives; each is nothing for a value
// that is not finite or outside its range.
// EQUATORIAL_EOD_COORD's RA, hours 0 .. 24 (24 is 0h).
std::optional<double> deviceRaHours(double hours);
// Its Dec, degrees -90 .. 90.
std::optional<double> deviceDecDeg(double degrees);
// GEOGRAPHIC_COORD: latitude -90 .. 90, longitude east 0 .. 360 (or -180 ..
// 180), elevation within the heights a typed site may have (observer/site.h).
std::optional<Site> deviceSite(double latitudeDeg, double longitudeDeg, double elevationM);
// TELESCOPE_TRACK_RATE's values, within ±1e5 arc-seconds per second.
std::optional<double> deviceRate(double arcsecPerSecond);
// DRIVER_INFO.DRIVER_INTERFACE: decimal digits of the interface bits, or nothing.
std::optional<unsigned long> deviceInterfaces(std::string_view text);
// A device's name is one a command line may name: 1 to 128 bytes, no control character.
bool isDeviceName(std::string_view name);

// The driver interface's bit of a telescope (INDI's TELESCOPE_INTERFACE).
inline constexpr unsigned long kTelescopeInterface = 1;

}  // namespace cometpos::mount
