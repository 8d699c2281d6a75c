/*
 * Fills one table row for a comet at an instant, and repeats that over many instants. rowSweep
 * prepares the state once; rowAt then builds the frame, places the comet and, from a site, the Sun
 * and the Moon, and passes them to fillFigures. figuresAt runs the same fillFigures for a caller
 * that already holds the places. The sweep is changed by every rowAt, through the caches in its
 * viewpoint and its FigureCaches.
 */
#include "sky/figures.h"

#include <erfam.h>

#include "precise/file_elements.h"
#include "precise/sky_figures.h"

namespace cometpos::sky {

ApparentPlace apparentPlaceOf(const SkyFrame& frame, const CometPlace& comet, CelestialPoleCache& pole) {
  const precise::AstrometricPlace& p = comet.place;
  if (frame.site) {
    return comet.horizontal ? apparentPlace(*frame.site, *comet.horizontal)
                            : apparentPlace(*frame.site, p.raRad, p.decRad);
  }
  // The Earth's centre: its barycentric state is the observer's.
  double pv[2][3], heliocentric[3];
  // The observer's position is the Earth's own here because skyFrameAt adds an offset only for a
  // site. Subtracting the Sun gives the heliocentric Earth: with x = 0.990 AU for the Earth and
  // -0.005 AU for the Sun, x is 0.995 AU.
  for (int i = 0; i < 3; ++i) {
    pv[0][i] = frame.observer.barycentricPosition[i];
    pv[1][i] = frame.earthBarycentricVelocity[i];
    heliocentric[i] = frame.observer.barycentricPosition[i] - frame.observer.sunBarycentricPosition[i];
  }
  return apparentPlace(prepareGeocentricFrame(pole, frame.at.tt, pv, heliocentric), p.raRad, p.decRad);
}

namespace {

// figuresAt, inlined into rowAt: a table calls it for every row.
[[gnu::always_inline]] inline void fillFigures(RowFigures& f, const SkyFrame& frame, const CometPlace* comet,
                                               const HorizontalPlace* sun, const MoonPlace* moon, unsigned needs,
                                               FigureCaches& caches) {
  // Callers reuse one row for many instants, and each assignment below is conditional, so without
  // this reset a figure of the previous instant would show through.
  f = {};
  if (sun) f.sunAltitudeDeg = sun->apparentAltitudeRad * ERFA_DR2D;
  if (moon) {
    f.moonAltitudeDeg = moon->horizontal.apparentAltitudeRad * ERFA_DR2D;
    f.moonIlluminated = moon->illuminatedFraction;
  }
  if (!comet) return;
  const precise::AstrometricPlace& p = comet->place;
  f.raRad = p.raRad;
  f.decRad = p.decRad;
  f.deltaAu = p.deltaAu;
  f.rAu = p.rAu;
  f.elongationDeg = comet->elongationDeg;
  f.m1 = comet->m1;
  if (comet->horizontal) {
    f.altitudeDeg = comet->horizontal->apparentAltitudeRad * ERFA_DR2D;
    f.azimuthDeg = comet->horizontal->azimuthRad * ERFA_DR2D;
    f.airmass = comet->horizontal->airmass;
  }
  // This has no need bit of its own: it follows from the Moon being passed in. From a site both
  // directions start at the site, so the Moon's parallax is in the result.
  if (moon) f.moonSeparationDeg = separationDeg(p.direction, moon->directionIcrs);
  if (needs & kNeedsMotion) {
    const precise::SkyMotion motion = precise::skyMotion(p, frame.observer);
    f.motionArcsecPerMin = motion.arcsecPerMinute;
    f.motionPaDeg = motion.positionAngleDeg;
  }
  if (needs & kNeedsApparent) {
    const ApparentPlace apparent = apparentPlaceOf(frame, *comet, caches.pole);
    f.raApparentRad = apparent.raRad;
    f.decApparentRad = apparent.decRad;
    // The hour angle is made from the apparent place, so kNeedsHourAngle without kNeedsApparent
    // gives nothing.
    if ((needs & kNeedsHourAngle) && frame.site) f.hourAngleH = hourAngleHours(*frame.site, apparent);
  }
  if (needs & kNeedsTails) {
    const precise::TailPositionAngles tails = precise::tailPositionAngles(p, frame.observer);
    f.antisolarPaDeg = tails.antisolarDeg;
    f.antiVelocityPaDeg = tails.antiVelocityDeg;
  }
  if (needs & kNeedsGalactic) {
    const precise::GalacticPlace galactic = precise::galacticPlace(p);
    f.galacticLongitudeDeg = galactic.longitudeDeg;
    f.galacticLatitudeDeg = galactic.latitudeDeg;
  }
  if (needs & kNeedsRates) {
    const precise::RangeRates rates = precise::rangeRates(p, frame.observer);
    f.rdotKmS = rates.rdotKmPerS;
    f.deldotKmS = rates.deldotKmPerS;
  }
  if (needs & kNeedsPhase) f.phaseDeg = precise::phaseAngleDeg(p);
  if (needs & kNeedsConstellation) f.constellation = constellationOf(caches.zone, p.raRad, p.decRad, p.direction);
}

}  // namespace

void figuresAt(RowFigures& figures, const SkyFrame& frame, const CometPlace* comet, const HorizontalPlace* sun,
               const MoonPlace* moon, unsigned needs, FigureCaches& caches) {
  fillFigures(figures, frame, comet, sun, moon, needs, caches);
}

RowSweep rowSweep(const CometRecord& comet, const MotionSettings& motion, const Site* site, unsigned needs,
                  bool magnitudes, bool needsSun) {
  precise::PreciseComet file = precise::preciseComet(comet);
  // cometAt computes m1 only when it has both values, so clearing them leaves m1 empty in every
  // row.
  if (!magnitudes) file.absoluteMagnitude = file.slope = std::nullopt;
  return RowSweep{cometBody(file, motion), site ? siteViewpoint(*site) : geocentricViewpoint(), FigureCaches{}, needs,
                  needsSun};
}

bool seenUnder(const VisibleRows& rule, const std::optional<CometPlace>& comet, const HorizontalPlace& sun) {
  // Both limits are inclusive: with 10 and -12 degrees, a comet at 10.0 and the Sun at -12.0 pass,
  // and the Sun at -11.9 fails. A geocentric place has no altitude and fails.
  return comet && comet->horizontal && comet->horizontal->apparentAltitudeRad * ERFA_DR2D >= rule.minAltitudeDeg &&
         sun.geometricAltitudeRad * ERFA_DR2D <= rule.sunBelowDeg;
}

bool rowAt(RowSweep& sweep, const Instant& at, SkyRow& row, const VisibleRows* seenOnly) {
  const SkyFrame frame = skyFrameAt(sweep.view, at);
  row.place = cometAt(frame, sweep.body);
  row.sun.reset();
  row.moon.reset();
  // The Sun and the Moon before the rule looks at the row.
  if (frame.site) {
    // The rule reads *row.sun below, so seenOnly alone is enough to have the Sun computed.
    if ((sweep.needs & kNeedsSun) || sweep.needsSun || seenOnly) row.sun = sunAt(frame);
    // moonGeocentric chooses between direct evaluation and interpolation by the previous request.
    // Asking it only for rows that pass the rule would let the filter change the Moon's last
    // digits.
    if (sweep.needs & kNeedsMoon) row.moon = moonAt(frame, sweep.view.moon);
    // On this return row.figures still holds what an earlier call left there, so the caller must
    // not read it.
    if (seenOnly && !seenUnder(*seenOnly, row.place, *row.sun)) return false;
  }
  fillFigures(row.figures, frame, row.place ? &*row.place : nullptr, row.sun ? &*row.sun : nullptr,
              row.moon ? &*row.moon : nullptr, sweep.needs, sweep.caches);
  return true;
}

}  // namespace cometpos::sky
