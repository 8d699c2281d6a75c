// The figures a row of the sky at one instant may carry beyond the comet's
// astrometric place, and the bits that say which of them to compute. Plain
// data (the standard library alone), for the tables' columns and the command
// line too; sky/figures.h computes them.
#pragma once

#include <optional>
#include <string_view>

namespace cometpos::sky {

// What a row must compute, beyond the astrometric place, its distances,
// elongation and m1 (always at hand), as bits of a set.
enum FigureNeed : unsigned {
  kNeedsNothing = 0,
  kNeedsMotion = 1u << 0,         // precise::skyMotion
  kNeedsApparent = 1u << 1,       // observer/apparent_place.h
  kNeedsHourAngle = 1u << 2,      // with the apparent place, from the site's frame
  kNeedsTails = 1u << 3,          // precise::tailPositionAngles
  kNeedsGalactic = 1u << 4,       // precise::galacticPlace
  kNeedsRates = 1u << 5,          // precise::rangeRates
  kNeedsPhase = 1u << 6,          // precise::phaseAngleDeg
  kNeedsSun = 1u << 7,            // the Sun's observed place from the site
  kNeedsMoon = 1u << 8,           // the Moon's place from the site
  kNeedsConstellation = 1u << 9,  // skydata/
};

// The figures of one row; a figure the row does not have (no place, no
// site, not asked for) is empty. Angles in degrees but for the right
// ascensions and declinations, in radians.
struct RowFigures {
  std::optional<double> raRad, decRad;                  // astrometric place, ICRS
  std::optional<double> raApparentRad, decApparentRad;  // apparent place, true equator and equinox of date
  std::optional<double> hourAngleH;                     // local apparent hour angle, hours, -12 .. 12
  std::optional<double> deltaAu, rAu;
  std::optional<double> rdotKmS, deldotKmS;             // rates of r and delta, km/s
  std::optional<double> elongationDeg, phaseDeg, m1;
  std::optional<double> motionArcsecPerMin, motionPaDeg;
  std::optional<double> antisolarPaDeg, antiVelocityPaDeg;
  std::optional<double> altitudeDeg, azimuthDeg, airmass, sunAltitudeDeg;
  std::optional<double> moonAltitudeDeg, moonSeparationDeg, moonIlluminated;
  std::optional<double> galacticLongitudeDeg, galacticLatitudeDeg;
  std::string_view constellation;                       // IAU abbreviation; empty without a place
};

}  // namespace cometpos::sky
