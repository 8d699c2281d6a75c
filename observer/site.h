// An observer's site on the Earth, and the text that names one.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace cometpos {

// A site on the WGS84 ellipsoid.
struct Site {
  double latitudeRad = 0.0;       // geodetic latitude, north positive, -pi/2 .. pi/2
  double longitudeEastRad = 0.0;  // east positive, -pi .. pi
  double heightM = 0.0;           // above the ellipsoid, metres
  std::string code;               // observatory code when it came from the list, else empty
  std::string name;               // observatory name when it came from the list, else empty
};

// The heights a site may have, metres above the ellipsoid: from the shore
// of the Dead Sea (-430 m) to above the highest mountain.
inline constexpr double kLowestSiteM = -500.0;
inline constexpr double kHighestSiteM = 10000.0;

// A three-character observatory code of the Minor Planet Center ("568", "G96"),
// still to be looked up in the list (observer/observatory_codes.h).
struct ObservatoryCode {
  std::string code;  // three ASCII letters or digits, letters in upper case
};

// Why a text is not a site: one line, naming the part that is wrong.
struct SiteTextError {
  std::string message;
};

// Reads a site as typed by a user:
//   LAT,LON[,HEIGHT]  decimal degrees, north and east positive, or unsigned
//                     with a trailing N/S (latitude) or E/W (longitude), in
//                     either case ("48.21N,16.37E,200", "-33.93,18.42");
//                     HEIGHT in metres above the ellipsoid, default 0;
//   CCC               three letters or digits: an observatory code.
// Spaces around the text and around each field are ignored. Refused (with the
// message of SiteTextError): latitude beyond ±90°, longitude outside
// -180°..360° (east longitudes above 180° are taken as west), height outside
// -500 m .. 10000 m, anything that is not a finite decimal number.
std::variant<Site, ObservatoryCode, SiteTextError> parseSiteText(std::string_view text);

}  // namespace cometpos
