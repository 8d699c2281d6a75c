// The Minor Planet Center's list of observatory codes (ObsCodes.html) and the
// sites it gives.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "observer/site.h"

namespace cometpos {

// One line of the list.
struct ObservatoryEntry {
  std::string code;              // three letters or digits
  bool hasCoordinates = false;   // false for space-based and roving observers (blank fields)
  double longitudeEastDeg = 0.0; // 0 .. 360
  double rhoCosPhi = 0.0;        // parallax constants rho cos(phi'), rho sin(phi'):
  double rhoSinPhi = 0.0;        //   geocentric, in Earth equatorial radii
  std::string name;              // entities decoded, control characters replaced by '?'
  std::size_t lineNumber = 0;    // 1-based, in the whole text
};

// A line that is not a valid entry.
struct MalformedObservatoryLine {
  std::size_t lineNumber = 0;
  std::string code;    // its first three characters when they form a code, else empty
  std::string reason;  // one line
};

struct ObservatoryList {
  std::vector<ObservatoryEntry> entries;            // in the order of the text; codes unique
  std::vector<MalformedObservatoryLine> malformed;  // at most kMaxMalformedKept of them
  std::string error;  // non-empty when the whole text was refused (and both lists are empty):
                      // too large, too long, or no line is an observatory's
};

inline constexpr std::size_t kMaxObservatoryText = 8u << 20;  // bytes
inline constexpr std::size_t kMaxObservatoryLine = 256;       // bytes
inline constexpr std::size_t kMaxObservatoryEntries = 100000;
inline constexpr std::size_t kMaxMalformedKept = 1000;

// Parses the list, as published (an HTML page whose table stands in a <pre>
// block: only the lines inside the first <pre> .. </pre> are read) or as plain
// text (every line). Lines end at LF, CR LF or CR alone; a UTF-8 byte-order
// mark at the start is skipped. Columns, 1-based: 1-3 code, 5-13 longitude
// east (degrees), 14-21 rho cos(phi'), 22-30 rho sin(phi'), 31- name; numbers
// may fall short of their columns; all three blank means no fixed site. The
// heading line ("Code  Long. ...") and blank lines are skipped. The text is
// untrusted: lines are bounded, numbers checked (longitude 0..360, rho cos in
// 0..1.1, rho sin in -1.1..1.1, rho within 1 % of 1, the site's height within
// the bounds of a typed site, kLowestSiteM .. kHighestSiteM, widened by half
// a unit of the constants' last decimal: some 4 km for the three decimals of
// the oldest lines), a repeated code is malformed. A text none of whose
// lines is an entry is refused, with its first malformed line.
ObservatoryList parseObservatoryCodes(std::string_view text);

enum class ObservatoryStatus {
  found,          // site holds the site
  unknownCode,    // the code is not in the list
  noCoordinates,  // listed without a fixed site (space-based, roving)
  malformedLine,  // the code's line is malformed (message gives its number and why)
};

struct ObservatoryLookup {
  ObservatoryStatus status = ObservatoryStatus::unknownCode;
  std::optional<Site> site;
  std::string message;  // one line, for every status but found
};

// The site of an observatory code (as in ObservatoryCode: upper case).
ObservatoryLookup lookupObservatory(const ObservatoryList& list, std::string_view code);

// The geodetic site (WGS84, eraGc2gd) of the MPC's parallax constants, taken
// with the WGS84 equatorial radius a = 6378137 m. Longitude east in degrees;
// rho cos(phi') and rho sin(phi') in equatorial radii. The result's longitude
// is in -pi..pi; code and name copied.
Site siteFromParallaxConstants(double longitudeEastDeg, double rhoCosPhi, double rhoSinPhi,
                               std::string code, std::string name);


// Whether a text (a download, before it replaces the list in use) is the
// list of observatory codes: it must give at least one code with
// coordinates, which refuses an error page or another file sent in its place.
struct ObservatoryListCheck {
  std::size_t codes = 0;  // codes listed, with or without coordinates
  std::optional<std::string> problem;  // why it is refused (one line); nothing when accepted
};

ObservatoryListCheck checkObservatoryList(std::string_view text);

}  // namespace cometpos
