// The sky at one instant, seen from the Earth's centre or from a site: the
// comet's astrometric and observed places, the Sun's and the Moon's observed
// places. The tables and the night both take their figures from here.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "observer/observed_place.h"
#include "observer/site.h"
#include "perturbed/motion.h"
#include "perturbed/planets.h"
#include "precise/astrometric.h"
#include "precise/earth.h"
#include "precise/file_elements.h"
#include "precise/orbit.h"
#include "requests/motion_settings.h"
#include "timescale/instant.h"

namespace cometpos::sky {

// A comet's integrated motion (perturbed/motion.h) with the planet table it
// reads (one for the run's comets), and why it last gave no place.
struct PerturbedComet {
  std::shared_ptr<perturbed::PlanetTable> planets;
  perturbed::PerturbedMotion motion;
  std::string fault;  // the integration's reason at the last date it could not reach; empty while none
  // The light time of the last place, its rate and date (TT Julian date),
  // where the next place's light-time iteration starts.
  bool haveLightTime = false;
  double lightTimeDays = 0.0, lightTimeRate = 0.0, lightTimeJd = 0.0;
};

// The comet's heliocentric motion as the room takes it: the two-body orbit of
// its osculating elements (precise/orbit.h), or with `perturbed` its
// integration from the elements' epoch. cometAt (and, without light time,
// cometStateAt) ask it where the comet is. The integration is extended as
// dates are asked for (through a const body: what it gives at a date does
// not depend on the dates asked before), and shared by the body's copies;
// not shared between threads.
struct CometMotion {
  CometMotion() = default;
  CometMotion(const precise::PreparedOrbit& twoBody) : orbit(twoBody) {}  // two-body motion
  precise::PreparedOrbit orbit;               // the elements' two-body orbit
  std::shared_ptr<PerturbedComet> perturbed;  // none: two-body motion
};

// Which motion a comet gets.
enum class MotionUsed {
  twoBody,             // asked for (--two-body)
  perturbed,           // integrated from the elements' epoch
  twoBodyNoEpoch,      // asked to be perturbed, but the elements give no epoch
  twoBodyEpochBeyond,  // asked to be perturbed, but the epoch lies outside the planets' years 1000-3000
};

MotionUsed motionUsed(const MotionSettings& settings, std::optional<TwoPartJd> epochTt);

// The comet's motion from its osculating elements as the settings ask
// (motionUsed): perturbed, it starts from the elements' two-body state at
// their epoch (TT) and moves under the Sun, the eight planets
// (perturbed/planets.h, from `planets`, the table of the run's comets, or a
// table of its own when null) and, with settings.nongrav, outgassing by the
// standard g(r) (perturbed/forces.h); at dates outside the planets' years
// it is the two-body orbit. Accuracy of the integration: perturbed/motion.h.
CometMotion cometMotion(const precise::PreparedOrbit& orbit, std::optional<TwoPartJd> epochTt,
                        const MotionSettings& settings,
                        std::shared_ptr<perturbed::PlanetTable> planets = nullptr);

// A comet: its motion and the parameters of its total magnitude.
struct CometBody {
  CometMotion motion;
  std::optional<double> absoluteMagnitude;  // H
  std::optional<double> slope;              // n of 2.5 n log10 r
};

// The comet of a line of the element file (precise/file_elements.h), moving
// as the settings ask (cometMotion, from the line's epoch).
CometBody cometBody(const precise::PreciseComet& comet, const MotionSettings& settings,
                    std::shared_ptr<perturbed::PlanetTable> planets = nullptr);

// An evaluator of eraMoon98 for many close instants (a table's rows): its
// geocentric position and velocity by cubic Hermite interpolation between
// nodes an hour apart on a grid aligned to 0h TT (within 2 m, 0.001", of
// direct calls: the series' fastest terms have periods of days), one eraMoon98
// call per hour; an instant more than an hour from the last one asked for
// is computed directly. Plain data, owned by the caller; default-constructed
// is empty.
struct MoonEphemeris {
  static constexpr double kNodeDays = 1.0 / 24.0;
  bool haveNodes = false;
  double firstNodeJd = 0.0;      // TT Julian date of the earlier node
  double nodes[2][2][3] = {};    // [node][position, velocity][x, y, z], AU and AU/day, GCRS
  bool haveLastRequest = false;
  double lastRequestJd = 0.0;
};

// The Moon's geocentric position (AU) and velocity (AU/day), GCRS, at the TT
// date tt: ERFA's eraMoon98 (Meeus's series of ELP-2000/82; a few arcseconds,
// 1900-2100), through the evaluator.
void moonGeocentric(MoonEphemeris& ephemeris, TwoPartJd tt, double pv[2][3]);

// Where the sky is seen from, with what stays the same over many instants:
// the Earth's evaluator (precise/earth.h), the Moon's for a sweep of close
// instants (a table's rows), and for a site the site with the pole's nodes.
// Plain data, owned by the caller (one per table or night); not shared
// between threads.
struct Viewpoint {
  std::optional<ObserverCache> site;  // none: the Earth's centre
  precise::EarthEphemeris earth;
  MoonEphemeris moon;
};

Viewpoint geocentricViewpoint();
Viewpoint siteViewpoint(const Site& site);

// The observer at one instant.
struct SkyFrame {
  Instant at;
  precise::ObserverState observer;          // the Earth's centre or the site, and the Sun (BCRS, AU, AU/day)
  double earthBarycentricVelocity[3] = {};  // AU/day, BCRS
  std::optional<ObserverFrame> site;        // the site's frame (observer/observed_place.h); none at the centre
};

// The frame at the instant: the Earth from the viewpoint's evaluator (its
// series compiled in for 1900-2100, within 1e-12 AU of eraEpv00); with a site, the site's GCRS
// place and velocity added and its frame from eraApco with the pole of the
// cache (3 mas).
SkyFrame skyFrameAt(Viewpoint& view, const Instant& at);

// The Sun's observed place from the site of the frame (which must have one):
// observer/observed_place.h, observedSun.
HorizontalPlace sunAt(const SkyFrame& frame);

// The Moon from a site.
struct MoonPlace {
  HorizontalPlace horizontal;
  double directionIcrs[3] = {};     // unit vector, site to the Moon, astrometric (light time), ICRS axes
  double distanceAu = 0.0;          // site to the Moon
  double illuminatedFraction = 0.0; // (1 + cos i) / 2, i the phase angle at the Moon, 0 .. 1
};

// The Moon's topocentric place from the site of the frame (which must have
// one): the geocentric Moon from the evaluator (moonGeocentric: a sweep of
// close instants passes one evaluator for all, the viewpoint's; a moment on
// its own passes a fresh one, which calls eraMoon98 directly, so that its
// figures do not depend on the moments asked before) less the site's GCRS
// position, taken where the light left it (1.3 s earlier: the Moon's
// geocentric and the Earth's barycentric velocities times the light time, so
// that the aberration by the site's barycentric velocity acts as for the
// comet), then the observed-place chain without light deflection. The phase
// angle is the angle at the Moon between the Sun (heliocentric Earth plus
// the Moon's geocentric vector) and the site. Within an arcsecond of ERFA's
// eraAtco13 on eraMoon98's Moon.
MoonPlace moonAt(const SkyFrame& frame, MoonEphemeris& ephemeris);

// The comet at an instant.
struct CometPlace {
  precise::AstrometricPlace place;            // from the frame's observer, light time, ICRS
  double elongationDeg = 0.0;                 // from the Sun, seen from the observer
  std::optional<double> m1;                   // total magnitude, when H and n are known and it is finite
  std::optional<HorizontalPlace> horizontal;  // observed from the site, with the Sun's light deflection
};

// The comet's astrometric place seen by the frame's observer (geocentric, or
// topocentric from the site: precise/astrometric.h), its elongation
// (precise::elongationDeg), its m1 (precise::totalMagnitude) and, from a
// site, its observed place (observer/observed_place.h, the Sun's light
// deflection applied). None when the motion gives no place. An integrated
// comet is read once a place: its light-time iteration starts at the last
// place's light time carried by its rate (precise/astrometric.h), so that a
// place may differ in its last bits, within 1e-12 AU, with the places asked
// before it.
std::optional<CometPlace> cometAt(const SkyFrame& frame, const CometBody& comet);

// The comet's heliocentric state (AU, AU/day, mean equator and equinox
// J2000.0) at the TT date tt, where it is then (no light time): its
// integration's within the planets' years (cometMotion), else its two-body
// orbit's. None where the motion gives no state; the integration's fault
// (PerturbedComet::fault) says why.
std::optional<precise::StateVector> cometStateAt(const CometMotion& motion, TwoPartJd tt);

// Why cometAt gave the comet no place: the integration's reason (it could not
// reach the date: a pass inside a planet, an error it cannot control), or
// empty for the orbit's own (two-body motion without a solution).
std::string_view noPlaceReason(const CometBody& comet);

// The angle between two unit vectors, degrees 0 .. 180 (eraSepp).
double separationDeg(const double a[3], const double b[3]);

}  // namespace cometpos::sky
