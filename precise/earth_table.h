// The Earth's segments of the years compiled in (precise/earth_fit.h's fit,
// made at build time by earth_table_generator and written to
// earth_table.cpp in the build tree).
#pragma once

#include "precise/earth_fit.h"

namespace cometpos::precise {

// The first segment compiled in and how many follow it: 1900-01-01 to
// 2100-12-31 TT, every segment that meets those years.
inline constexpr long kEarthTableFirstIndex = -1142;  // J2000.0 - 1142 x 32 days = 1899-12-10
inline constexpr long kEarthTableSegments = 2295;     // through index 1152, ending 2101-01-22

// kEarthTable[s] is fitEarthSegment(kEarthTableFirstIndex + s) as computed at
// build time, term by term, bit for bit.
extern const double kEarthTable[kEarthTableSegments][kEarthTerms][6];

}  // namespace cometpos::precise
