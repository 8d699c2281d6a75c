/*
 * Turns places, rates and raw device values into decisions and checked numbers; nothing here keeps
 * state, so the functions can be called in any order. The device checks hand back nothing for a
 * bad value rather than a clamped one. Two places give sky rates, and those feed both the mount's
 * axis rates and the predicted error that the recentring decision weighs. Place angles come in as
 * hours or degrees and become radians for the ERFA calls.
 */
#include "mount/pointing_rules.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <cstddef>

#include "text/number_format.h"

namespace cometpos::mount {

namespace {

std::string fixed(double value, int decimals) {
  char text[kFixedTextSize];
  return std::string(text, formatFixed(value, decimals, text));
}

bool within(double value, double low, double high) { return std::isfinite(value) && value >= low && value <= high; }

}  // namespace

std::optional<std::string> pointingRefusal(const PointingPlace& place, const SafetyLimits& limits) {
  // Negated so that a NaN altitude or limit refuses as well; an altitude equal to the limit
  // passes.
  if (!(place.altitudeDeg >= limits.minAltitudeDeg)) {
    return "the comet is at altitude " + fixed(place.altitudeDeg, 1) + "\u00B0, below --min-alt " +
           fixed(limits.minAltitudeDeg, 1) + "\u00B0";
  }
  if (!(place.sunSeparationDeg >= limits.sunKeepoutDeg)) {
    return "the comet is " + fixed(place.sunSeparationDeg, 1) + "\u00B0 from the Sun, inside --sun-keepout " +
           fixed(limits.sunKeepoutDeg, 1) + "\u00B0";
  }
  return std::nullopt;
}

AxisRates placeRates(const PointingPlace& before, const PointingPlace& after, double seconds) {
  // The change of RA the shorter way round, hours -12 .. 12.
  const double raChangeHours = eraAnpm((after.raHours - before.raHours) * 15.0 * ERFA_DD2R) * ERFA_DR2D / 15.0;
  // From 23.999 h to 0.001 h the raw difference is -23.998 h, folded to +0.002 h; over 60 s that
  // is 0.002 * 15 * 3600 / 60 = 1.8 arc-seconds per second. The span must not be zero.
  return {raChangeHours * 15.0 * 3600.0 / seconds, (after.decDeg - before.decDeg) * 3600.0 / seconds};
}

AxisRates mountRates(const AxisRates& sky, PierSide side) {
  // An unknown side is treated like east, with Dec not reversed.
  return {kSiderealArcsecPerSecond - sky.ra, side == PierSide::west ? -sky.dec : sky.dec};
}

double separationArcsec(double raHours1, double decDeg1, double raHours2, double decDeg2) {
  return eraSeps(raHours1 * 15.0 * ERFA_DD2R, decDeg1 * ERFA_DD2R, raHours2 * 15.0 * ERFA_DD2R, decDeg2 * ERFA_DD2R) *
         ERFA_DR2AS;
}

double predictedErrorArcsec(double mountRaHours, double mountDecDeg, const AxisRates& followed, double seconds,
                            const PointingPlace& cometThen) {
  const double raHours = mountRaHours + followed.ra * seconds / (15.0 * 3600.0);
  const double decDeg = mountDecDeg + followed.dec * seconds / 3600.0;
  return separationArcsec(raHours, decDeg, cometThen.raHours, cometThen.decDeg);
}

Recentre recentreDecision(double predictedErrorArcsec, double minutesSinceGoto, const RecentreRule& rule) {
  // A NaN prediction counts as an error, and an error hides a goto that is also due.
  if (!(predictedErrorArcsec <= rule.limitArcsec)) return Recentre::error;
  if (minutesSinceGoto >= rule.everyMinutes) return Recentre::due;
  return Recentre::no;
}

bool sitesDiffer(const Site& a, const Site& b) {
  const double latitude = std::fabs(a.latitudeRad - b.latitudeRad) * ERFA_DR2D;
  // Folding the difference makes 359.995° and 0.002° differ by 0.007°, not by 359.993°.
  const double longitude = std::fabs(eraAnpm(a.longitudeEastRad - b.longitudeEastRad)) * ERFA_DR2D;
  return latitude > 0.01 || longitude > 0.01 || std::fabs(a.heightM - b.heightM) > 100.0;
}

std::optional<double> deviceRaHours(double hours) {
  if (!within(hours, 0.0, 24.0)) return std::nullopt;
  return hours == 24.0 ? 0.0 : hours;
}

std::optional<double> deviceDecDeg(double degrees) {
  if (!within(degrees, -90.0, 90.0)) return std::nullopt;
  return degrees;
}

std::optional<Site> deviceSite(double latitudeDeg, double longitudeDeg, double elevationM) {
  if (!within(latitudeDeg, -90.0, 90.0) || !within(longitudeDeg, -180.0, 360.0) ||
      !within(elevationM, kLowestSiteM, kHighestSiteM)) {
    return std::nullopt;
  }
  Site site;
  site.latitudeRad = latitudeDeg * ERFA_DD2R;
  site.longitudeEastRad = eraAnpm(longitudeDeg * ERFA_DD2R);
  site.heightM = elevationM;
  return site;
}

std::optional<double> deviceRate(double arcsecPerSecond) {
  if (!within(arcsecPerSecond, -1e5, 1e5)) return std::nullopt;
  return arcsecPerSecond;
}

std::optional<unsigned long> deviceInterfaces(std::string_view text) {
  // The loop would read an empty text as 0, so it is refused here.
  if (text.empty() || text.size() > 10) return std::nullopt;
  unsigned long bits = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    bits = bits * 10 + static_cast<unsigned long>(c - '0');
  }
  return bits;
}

bool isDeviceName(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  for (const char c : name) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and be refused
    // as control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return false;
  }
  return true;
}

}  // namespace cometpos::mount
