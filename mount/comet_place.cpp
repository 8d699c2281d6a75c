/*
 * Computes where to point at a comet by taking comet and Sun from one sky frame and converting the
 * results from radians to the units of PointingPlace.
 */
#include "mount/comet_place.h"

#include <erfa.h>
#include <erfam.h>

#include "observer/apparent_place.h"
#include "timescale/delta_t.h"

namespace cometpos::mount {

std::optional<PointingPlace> cometPointingPlace(sky::Viewpoint& view, const sky::CometBody& comet, UtDays at) {
  const sky::SkyFrame frame = sky::skyFrameAt(view, instantOf(at));
  const std::optional<sky::CometPlace> place = sky::cometAt(frame, comet);
  if (!place || !place->horizontal || !frame.site) return std::nullopt;
  const HorizontalPlace& seen = *place->horizontal;
  const ApparentPlace apparent = apparentPlace(*frame.site, seen);
  const HorizontalPlace sun = sky::sunAt(frame);
  PointingPlace pointing;
  // Fifteen degrees make an hour, so pi radians become 180 degrees and then 12 hours.
  pointing.raHours = apparent.raRad * ERFA_DR2D / 15.0;
  pointing.decDeg = apparent.decRad * ERFA_DR2D;
  pointing.altitudeDeg = seen.apparentAltitudeRad * ERFA_DR2D;
  pointing.azimuthDeg = seen.azimuthRad * ERFA_DR2D;
  // Both altitudes are geometric, since refraction would shift the two bodies by different amounts
  // and distort the angle.
  pointing.sunSeparationDeg =
      eraSeps(seen.azimuthRad, seen.geometricAltitudeRad, sun.azimuthRad, sun.geometricAltitudeRad) * ERFA_DR2D;
  return pointing;
}

}  // namespace cometpos::mount
