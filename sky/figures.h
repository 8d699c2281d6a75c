// A comet's figures at one instant in one pass, as many as a row asks for
// (sky/row_figures.h: the apparent place of date, the hour angle, the
// motion on the sky, the tails' position angles, galactic coordinates, the
// rates of r and delta, the phase angle, the constellation, the site's
// altitudes and the Moon's), and the sweep of many instants from one
// viewpoint (a table's rows, the Python module's times) that computes them.
#pragma once

#include <optional>

#include "catalog/mpc_line.h"
#include "observer/apparent_place.h"
#include "observer/observed_place.h"
#include "observer/site.h"
#include "observer/site_state.h"
#include "requests/motion_settings.h"
#include "requests/table_request.h"
#include "sky/row_figures.h"
#include "sky/sky.h"
#include "skydata/sky_catalogue.h"
#include "timescale/instant.h"

namespace cometpos::sky {

// What the figures keep from one instant to the next. Plain data, owned by
// the caller; not shared between threads.
struct FigureCaches {
  CelestialPoleCache pole;  // the geocentric apparent place's (a site's frame has its own)
  ConstellationCache zone;  // the constellation of the last place
};

// The apparent place (true equator and equinox of date, no refraction) of
// the comet seen by the frame's observer: from the Earth's centre, the
// frame's barycentric Earth and heliocentric Earth (BCRS, AU, AU/day) through
// observer/apparent_place.h's GeocentricFrame, the pole and eo from `pole`;
// from a site, through the site's frame (its observed place, when the comet
// has one, went through the same chain: observer/apparent_place.h). Within
// 0.01" of eraAtci13 (geocentric) and eraAtco13 at zero pressure (a site).
ApparentPlace apparentPlaceOf(const SkyFrame& frame, const CometPlace& comet, CelestialPoleCache& pole);

// The figures of the row at the frame (into `figures`, all of it written)
// that `needs` (FigureNeed bits) asks for: from the comet's place (none: no
// place, only the Sun's and the Moon's figures), the Sun's and the Moon's
// observed places from the frame's site (none when not computed). Always, with a place: the astrometric place,
// delta, r, the elongation and m1; from a site its altitude, azimuth and
// airmass, and with the Moon its distance from the comet (eraSepp of the two
// astrometric directions). Each other figure under its bit from its routine
// (precise/sky_figures.h, observer/apparent_place.h, skydata/), the
// constellation's zone kept in `caches` from row to row.
void figuresAt(RowFigures& figures, const SkyFrame& frame, const CometPlace* comet, const HorizontalPlace* sun,
               const MoonPlace* moon, unsigned needs, FigureCaches& caches);

// What stays the same over a sweep of instants: the comet, where it is seen
// from and what is asked (FigureNeed bits, and the Sun's place even when no
// figure shows it). Plain data, owned by the caller; not shared between
// threads.
struct RowSweep {
  CometBody body;
  Viewpoint view;  // geocentricViewpoint, or siteViewpoint
  FigureCaches caches;
  unsigned needs = kNeedsNothing;
  bool needsSun = false;
};

// The sweep of the comet of a line of the element file (precise/
// file_elements.h), moving as `motion` asks (cometBody), seen from the site
// or the Earth's centre (null), for `needs`; m1 from the line's H and n only
// when `magnitudes`.
RowSweep rowSweep(const CometRecord& comet, const MotionSettings& motion, const Site* site, unsigned needs,
                  bool magnitudes, bool needsSun = false);

// One instant of a sweep: the comet's place (none when its motion gives
// none), the Sun's and the Moon's from a site when asked for, and the
// figures.
struct SkyRow {
  std::optional<CometPlace> place;
  std::optional<HorizontalPlace> sun;
  std::optional<MoonPlace> moon;
  RowFigures figures;
};

// Whether the comet, placed (none: never) and observed from a site, and the
// Sun's place there satisfy the rule of --visible (requests/table_request.h):
// its apparent (refracted) altitude at least rule.minAltitudeDeg, the Sun's
// geometric altitude at most rule.sunBelowDeg.
bool seenUnder(const VisibleRows& rule, const std::optional<CometPlace>& comet, const HorizontalPlace& sun);

// The row at the instant: the sky there (skyFrameAt, cometAt, and from a
// site sunAt and moonAt when needed: the Moon's evaluator is asked at every
// instant that needs the Moon), then figuresAt. With `seenOnly` (a site's
// sweep, which then needs the Sun): false, and only the place, the Sun and
// the Moon filled, when the row is not seen under the rule; else true.
bool rowAt(RowSweep& sweep, const Instant& at, SkyRow& row, const VisibleRows* seenOnly = nullptr);

}  // namespace cometpos::sky
