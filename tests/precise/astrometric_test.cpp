// Astrometric places against the reference of place_reference.h.
#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "precise/astrometric.h"
#include "tests/precise/place_reference.h"

namespace cometpos::precise {
namespace {

using test::LD;
using test::ReferencePlace;
using test::Vec3L;
using test::referencePlace;

// eraCal2jd takes a whole day, so the first of the month is converted and the fractional day is
// added afterwards, less the one day already counted. For 2017 September 9.4886 the first is MJD
// 57997, and 57997 + 9.4886 - 1 gives 58005.4886 beside a jd1 of 2400000.5.
TwoPartJd calendarTt(int year, int month, double day) {
  double d1, d2;
  EXPECT_EQ(eraCal2jd(year, month, 1, &d1, &d2), 0);
  return {d1, d2 + day - 1.0};
}

// Worst and median errors of a set of places.
struct Tally {
  // One angle per call of add. report sorts these in place and reads the middle and last entries,
  // so at least one place must have been added before it runs.
  std::vector<double> arcsec;
  // Largest errors so far: distances relative to the reference, elongation and phase in degrees.
  double delta = 0.0, r = 0.0, elongationError = 0.0, phaseError = 0.0;
  // slowest starts at a huge value so that the first rate replaces it, as the zeros do for the
  // running maxima.
  double motionError = 0.0, angleError = 0.0, slowest = 1e300, fastest = 0.0;  // relative, degrees, "/min

  // The sky motion against a finite difference of reference places 30 s
  // either side of t: within 1% of the rate (or 0.001"/min for a slower
  // place), and the position angle within 0.5 degree where the rate is
  // 0.1"/min or more.
  void addMotion(const SkyMotion& got, const ReferencePlace& before, const ReferencePlace& after,
                 const std::string& what) {
    double a[3] = {static_cast<double>(before.d.x), static_cast<double>(before.d.y), static_cast<double>(before.d.z)};
    double b[3] = {static_cast<double>(after.d.x), static_cast<double>(after.d.y), static_cast<double>(after.d.z)};
    // The two reference places are 60 s apart, so the angle between them in arcseconds is already
    // the rate per minute and needs no division. It is taken in long double and narrowed only
    // afterwards.
    const double rate = static_cast<double>(test::angleBetween(before.d, after.d)) * ERFA_DR2AS;  // "/min
    double ra1, dec1, ra2, dec2;
    eraC2s(a, &ra1, &dec1);
    eraC2s(b, &ra2, &dec2);
    // eraPas returns an angle from -pi to pi; eraAnp brings it into 0 to 2 pi, the range the
    // motion's own angle is held to below.
    const double pa = eraAnp(eraPas(ra1, dec1, ra2, dec2)) * ERFA_DR2D;
    EXPECT_NEAR(got.arcsecPerMinute, rate, std::fmax(0.01 * rate, 0.001)) << what;
    // The floor of 0.1 keeps a nearly stationary place from turning a tiny absolute difference
    // into a huge relative one.
    const double relative = std::fabs(got.arcsecPerMinute - rate) / std::fmax(rate, 0.1);
    motionError = std::fmax(motionError, relative);
    slowest = std::fmin(slowest, rate);
    fastest = std::fmax(fastest, rate);
    // The direction of a very small displacement is poorly determined, so slower places have only
    // their rate compared and the range of their angle checked.
    if (rate >= 0.1) {
      // The remainder takes the difference the short way round: 359.8 against 0.1 degrees differs
      // by 359.7, which becomes -0.3 and counts as 0.3.
      const double turn = std::fabs(std::remainder(got.positionAngleDeg - pa, 360.0));
      EXPECT_LT(turn, 0.5) << what << ": " << got.positionAngleDeg << " against " << pa;
      angleError = std::fmax(angleError, turn);
    }
    EXPECT_GE(got.positionAngleDeg, 0.0) << what;
    EXPECT_LT(got.positionAngleDeg, 360.0) << what;
  }

  void add(const AstrometricPlace& got, const ReferencePlace& ref, const ObserverState& obs,
           const std::string& what) {
    const Vec3L dir{got.direction[0], got.direction[1], got.direction[2]};
    const double angle = static_cast<double>(test::angleBetween(dir, ref.d)) * ERFA_DR2AS;
    // The reference is long double, so the subtraction is carried out in that precision and only
    // the finished ratio is narrowed.
    const double dDelta = static_cast<double>(std::fabs(got.deltaAu - ref.delta) / ref.delta);
    const double dR = static_cast<double>(std::fabs(got.rAu - ref.r) / ref.r);
    // The same place from RA and Dec.
    double fromRaDec[3];
    // The unit vector rebuilt from the two angles must meet the same limit as the direction
    // itself, which catches a place whose angles and vector disagree.
    eraS2c(got.raRad, got.decRad, fromRaDec);
    const double angleRaDec = static_cast<double>(test::angleBetween(
                                  {fromRaDec[0], fromRaDec[1], fromRaDec[2]}, ref.d)) * ERFA_DR2AS;
    // The vector from the observer to the Sun. Widening the first operand makes each subtraction a
    // long double one.
    const Vec3L sun{static_cast<LD>(obs.sunBarycentricPosition[0]) - obs.barycentricPosition[0],
                    static_cast<LD>(obs.sunBarycentricPosition[1]) - obs.barycentricPosition[1],
                    static_cast<LD>(obs.sunBarycentricPosition[2]) - obs.barycentricPosition[2]};
    const double elongation = static_cast<double>(test::angleBetween(sun, ref.d)) * ERFA_DR2D;
    // The phase angle lies at the comet, between the directions to the Sun and to the observer.
    // Both vectors here point the opposite way, towards the comet, and reversing both leaves the
    // angle unchanged.
    const double phase = static_cast<double>(test::angleBetween(ref.helio, ref.d)) * ERFA_DR2D;
    EXPECT_LT(angle, 0.1) << what;
    EXPECT_LT(angleRaDec, 0.1) << what;
    EXPECT_LT(dDelta, 1e-9) << what;
    EXPECT_LT(dR, 1e-9) << what;
    // The absolute part of the tolerance governs short light times and the relative part long
    // ones: at 0.001 day the limit is 1.1e-11 day, at 0.2 day it is 2.1e-10.
    EXPECT_NEAR(got.lightTimeDays, static_cast<double>(ref.tau), 1e-11 + 1e-9 * got.lightTimeDays) << what;
    EXPECT_GE(got.raRad, 0.0) << what;
    EXPECT_LT(got.raRad, ERFA_D2PI) << what;
    arcsec.push_back(angle);
    delta = std::fmax(delta, dDelta);
    r = std::fmax(r, dR);
    // These two errors are only collected here; their limits are tested in report, so a test that
    // leaves out that call does not check them.
    elongationError = std::fmax(elongationError, std::fabs(elongationDeg(got, obs) - elongation));
    phaseError = std::fmax(phaseError, std::fabs(phaseAngleDeg(got) - phase));
  }

  void report(const char* name) {
    std::sort(arcsec.begin(), arcsec.end());
    std::printf("%s: %zu places, angle median %.2e\" max %.2e\", max relative delta %.2e, r %.2e, "
                "elongation %.1e deg, phase %.1e deg\n",
                name, arcsec.size(), arcsec[arcsec.size() / 2], arcsec.back(), delta, r, elongationError,
                phaseError);
    std::printf("%s: sky motion %.3g to %.3g \"/min, rate within %.1e relative, angle within %.1e deg\n",
                name, slowest, fastest, motionError, angleError);
    EXPECT_LT(elongationError, 1e-6);
    EXPECT_LT(phaseError, 1e-6);
  }
};

// The name serves only to label failures; the elements feed both the engine and the reference.
struct Comet {
  const char* name;
  EclipticJ2000Elements el;
};

// One place of the comet at tt, from the Earth's centre, into the tally.
void check(const Comet& c, TwoPartJd tt, Tally& tally) {
  // The orbit is prepared afresh on each call, so no result depends on the dates checked before
  // it.
  const PreparedOrbit orbit = prepareOrbit(c.el);
  const ObserverState obs = geocentricObserver(earthAt(tt));
  const auto got = astrometricPlace(orbit, tt, obs);
  const std::string what = std::string(c.name) + " at JD " + std::to_string(tt.jd1 + tt.jd2);
  // A fatal failure leaves only this function. The caller's loop goes on to its next date, with
  // nothing added to the tally for this one.
  ASSERT_TRUE(got) << what;
  // The reference takes the shape and the angles here; the time of perihelion is passed to it
  // separately.
  const test::ReferenceElements ref{c.el.q, c.el.e, c.el.argPerihelionDeg, c.el.ascendingNodeDeg,
                                    c.el.inclinationDeg};
  tally.add(*got, referencePlace(ref, c.el.perihelionTt, tt), obs, what);
  const double halfMinute = 30.0 / 86400.0;
  tally.addMotion(skyMotion(*got, obs),
                  referencePlace(ref, c.el.perihelionTt, {tt.jd1, tt.jd2 - halfMinute}),
                  referencePlace(ref, c.el.perihelionTt, {tt.jd1, tt.jd2 + halfMinute}), what);
}

TEST(AstrometricPlace, MatchesReferenceOverOrbitsAndDates) {
  // Each eccentricity class (the borders of the parabola included) at q from
  // 0.01 to 30 AU, perihelia from 1920 to 2080, dates to 20 years away.
  const double es[] = {0.0, 0.5, 0.97, 1.0 - 1e-8, 1.0, 1.0 + 1e-8, 1.5, 4.0, 10.0};
  const double qs[] = {0.01, 0.5, 1.0, 3.0, 30.0};
  const double dts[] = {-7300.0, -500.0, -20.0, -0.4, 0.0, 3.0, 60.0, 2000.0, 7300.0};
  Tally tally;
  int n = 0;
  for (double e : es) {
    for (double q : qs) {
      for (double dt : dts) {
        // n advances with every date, not with every orbit, so each of the 405 places has its own
        // perihelion and orientation. The remainder keeps perihelia within 58000 days of the base:
        // n = 13 gives 59382.57, which wraps to 1382.57.
        const TwoPartJd perihelion{2422000.5, std::fmod(n * 4567.89, 58000.0)};
        const Comet c{"table", {perihelion, q, e, (n * 47) % 360 + 0.3, (n * 113) % 360 + 0.7,
                                (n * 29) % 180 + 0.1}};
        // The offset goes into the small part of the date, so jd1 stays the same as the
        // perihelion's and no digits are lost to a large sum.
        check(c, TwoPartJd{perihelion.jd1, perihelion.jd2 + dt}, tally);
        ++n;
      }
    }
  }
  tally.report("orbit table");
}

TEST(AstrometricPlace, InterstellarObjectsThroughTheirObservedMonths) {
  const Comet comets[] = {
      {"1I/'Oumuamua", {calendarTt(2017, 9, 9.4886), 0.255916, 1.201133, 241.8105, 24.5969, 122.7417}},
      {"2I/Borisov", {calendarTt(2019, 12, 8.5489), 2.006548, 3.356476, 209.1244, 308.1481, 44.0526}},
      {"3I/ATLAS", {calendarTt(2025, 10, 29.48), 1.357, 6.14, 128.01, 322.16, 175.11}},
  };
  // first, days and comets are matched by index: entry k of each belongs to the same object.
  const TwoPartJd first[] = {calendarTt(2017, 10, 14.0), calendarTt(2019, 8, 30.0), calendarTt(2025, 7, 1.0)};
  const int days[] = {80, 400, 280};
  Tally tally;
  for (int k = 0; k < 3; ++k) {
    // One place a day, a quarter of a day after the starting hour.
    for (int d = 0; d < days[k]; ++d) check(comets[k], {first[k].jd1, first[k].jd2 + d + 0.25}, tally);
  }
  tally.report("interstellar objects");
}

TEST(AstrometricPlace, CometPassingAHundredthOfAnAuFromTheEarth) {
  // A comet at perihelion 0.01 AU from the Earth at t0.
  const TwoPartJd t0 = calendarTt(2024, 3, 20.25);
  // The approach's elements come in higher precision and are narrowed to double below. The
  // reference in check is given those same narrowed values, so the rounding does not count as an
  // error.
  const test::CloseApproach orbit = test::closeApproachAt(t0);
  const Comet comet{"close approach",
                    {t0, static_cast<double>(orbit.q), 0.95, static_cast<double>(orbit.omegaDeg),
                     static_cast<double>(orbit.nodeDeg), static_cast<double>(orbit.incDeg)}};
  Tally tally;
  double closest = 1.0;
  // Hourly over two days either side of t0, 97 places in all, with h = 0 falling on t0 itself.
  for (int h = -48; h <= 48; ++h) {
    const TwoPartJd tt{t0.jd1, t0.jd2 + h / 24.0};
    check(comet, tt, tally);
    // check returns nothing, so the place is computed again here to follow the distance.
    const auto place = astrometricPlace(prepareOrbit(comet.el), tt, geocentricObserver(earthAt(tt)));
    ASSERT_TRUE(place);
    closest = std::fmin(closest, place->deltaAu);
  }
  // Confirms that the sweep really reached the near encounter; without this the accuracy limits
  // could pass on an orbit that stayed far away.
  EXPECT_LT(closest, 0.0101);
  tally.report("close approach");
}

// A motion given as a source of states: the same light-time iteration on the
// states it gives at t - tau, against the reference; none where it gives none.
TEST(AstrometricPlace, FromASourceOfStates) {
  // The engine's own two-body orbit put behind the source interface. The function is static and
  // finds its object through the untyped pointer, so motion must stay alive while the source is in
  // use.
  struct TwoBody {
    PreparedOrbit orbit;
    std::vector<double> asked;  // the TT dates asked for, JD
    static std::optional<StateVector> at(void* motion, TwoPartJd tt) {
      TwoBody& self = *static_cast<TwoBody*>(motion);
      self.asked.push_back(tt.jd1 + tt.jd2);
      return heliocentricJ2000Equatorial(self.orbit, tt);
    }
  };
  const Comet comets[] = {
      {"Halley", {{2446470.5, 0.959}, 0.587104, 0.967277, 111.8466, 58.1440, 162.2421}},
      {"2I/Borisov", {{2458826.0, 0.0489}, 2.006548, 3.356476, 209.1244, 308.1481, 44.0526}},
      {"near the Earth", {calendarTt(2024, 3, 20.25), 0.99, 0.95, 10.0, 0.0, 1.0}},
  };
  Tally tally;
  for (const Comet& c : comets) {
    for (const double days : {-200.0, -3.25, 0.0, 40.5, 900.0}) {
      const TwoPartJd tt{c.el.perihelionTt.jd1, c.el.perihelionTt.jd2 + days};
      const ObserverState obs = geocentricObserver(earthAt(tt));
      TwoBody motion{prepareOrbit(c.el), {}};
      const auto got = astrometricPlace(HeliocentricSource{TwoBody::at, &motion}, tt, obs);
      const std::string what = std::string(c.name) + " " + std::to_string(days);
      ASSERT_TRUE(got) << what;
      const test::ReferenceElements ref{c.el.q, c.el.e, c.el.argPerihelionDeg, c.el.ascendingNodeDeg,
                                        c.el.inclinationDeg};
      tally.add(*got, referencePlace(ref, c.el.perihelionTt, tt), obs, what);
      const double halfMinute = 30.0 / 86400.0;
      tally.addMotion(skyMotion(*got, obs), referencePlace(ref, c.el.perihelionTt, {tt.jd1, tt.jd2 - halfMinute}),
                      referencePlace(ref, c.el.perihelionTt, {tt.jd1, tt.jd2 + halfMinute}), what);
      // The last state asked for is the place's, at t - tau.
      EXPECT_NEAR(motion.asked.back(), tt.jd1 + tt.jd2 - got->lightTimeDays, 1e-9) << what;
    }
  }
  tally.report("a source of states");
  const TwoPartJd tt{2451545.0, 0.0};
  const ObserverState obs = geocentricObserver(earthAt(tt));
  // A source that has a function but no state to give.
  const auto nothing = [](void*, TwoPartJd) -> std::optional<StateVector> { return std::nullopt; };
  EXPECT_FALSE(astrometricPlace(HeliocentricSource{nothing, nullptr}, tt, obs));
  // A source made with no function at all must also end in no place.
  EXPECT_FALSE(astrometricPlace(HeliocentricSource{}, tt, obs));
}

// A sweep of dates a minute, an hour and a day apart, each started at the
// last light time carried by its rate: one state read a place once under
// way, and the places those of the two-body orbit's own iteration (exact
// states) within 2e-12 AU and 1e-12 radian, a sungrazer 0.005 AU from the
// Sun at perihelion included.
TEST(AstrometricPlace, ASweepReadsItsSourceOnceAPlace) {
  struct TwoBody {
    PreparedOrbit orbit;
    int reads = 0;
    static std::optional<StateVector> at(void* motion, TwoPartJd tt) {
      TwoBody& self = *static_cast<TwoBody*>(motion);
      ++self.reads;
      return heliocentricJ2000Equatorial(self.orbit, tt);
    }
  };
  const Comet comets[] = {
      {"Halley", {{2446470.5, 0.959}, 0.587104, 0.967277, 111.8466, 58.1440, 162.2421}},
      {"sungrazer", {calendarTt(2024, 3, 20.25), 0.005, 0.9999, 80.0, 10.0, 144.0}},
      {"near the Earth", {calendarTt(2024, 3, 20.25), 0.99, 0.95, 10.0, 0.0, 1.0}},
  };
  for (const Comet& c : comets) {
    for (const double step : {1.0 / 1440.0, 1.0 / 24.0, 1.0}) {
      // A new object for each step, so that the count of reads starts from zero.
      TwoBody motion{prepareOrbit(c.el)};
      // With both at zero the first place has no useful starting light time, which is why its
      // reads are counted apart.
      double tau = 0.0, rate = 0.0;
      int firstReads = 0;
      double worstDelta = 0.0, worstAngle = 0.0;
      const int rows = 200;
      for (int k = 0; k < rows; ++k) {
        // Row 100 falls on perihelion, where the motion is fastest, with the other rows on both
        // sides of it.
        const TwoPartJd tt{c.el.perihelionTt.jd1, c.el.perihelionTt.jd2 - 100.0 * step + k * step};
        const ObserverState obs = geocentricObserver(earthAt(tt));
        // rate is per day and step is in days, so their product is the expected change of light
        // time since the last row.
        const auto got = astrometricPlace(HeliocentricSource{TwoBody::at, &motion}, tt, obs, tau + rate * step);
        // Goes to the orbit directly and not through the source, so it adds nothing to the count
        // of reads.
        const auto exact = astrometricPlace(motion.orbit, tt, obs);
        ASSERT_TRUE(got && exact) << c.name;
        worstDelta = std::fmax(worstDelta, std::fabs(got->deltaAu - exact->deltaAu));
        double a[3] = {got->direction[0], got->direction[1], got->direction[2]};
        double b[3] = {exact->direction[0], exact->direction[1], exact->direction[2]};
        worstAngle = std::fmax(worstAngle, eraSepp(a, b));
        tau = got->lightTimeDays;
        // Both values must be renewed after the place is found, as the next row's starting guess
        // is built from them.
        rate = lightTimeRate(*got, obs);
        if (k == 0) firstReads = motion.reads;
      }
      const std::string what = std::string(c.name) + " step " + std::to_string(step);
      EXPECT_LE(firstReads, 3) << what;
      // Once under way, one read a place for minutes; hours and days may need
      // a second near perihelion.
      EXPECT_LE(motion.reads - firstReads, step < 0.01 ? rows - 1 : 2 * (rows - 1)) << what;
      // The exact iteration stops within 1e-12 day: 0.35e-12 AU at the sungrazer's speed.
      EXPECT_LT(worstDelta, 2e-12) << what;
      EXPECT_LT(worstAngle, 1e-12) << what;
    }
  }
}

TEST(AstrometricPlace, NoPlaceForAnInvalidOrbit) {
  const TwoPartJd tt{2451545.0, 0.0};
  const ObserverState obs = geocentricObserver(earthAt(tt));
  // A negative perihelion distance is refused even though the date is an ordinary one.
  EXPECT_FALSE(astrometricPlace(prepareOrbit({tt, -1.0, 0.5, 0, 0, 0}), tt, obs));
  // Here the orbit itself is acceptable and the absurd date is what leaves no place.
  EXPECT_FALSE(astrometricPlace(prepareOrbit({tt, 1.0, 0.5, 0, 0, 0}), {2451545.0, 1e300}, obs));
}

TEST(AstrometricPlace, FrozenValuesAgreeAcrossCompilersAndOptimisation) {
  // Places computed once (g++ -O2) and written to 17 digits: every build,
  // clang++ -O0 included, must give them to 1e-12 relative.
  struct Frozen {
    // Angles are in radians, distances in AU and the light time in days, as in the place they are
    // compared with.
    EclipticJ2000Elements el;
    TwoPartJd tt;
    double ra, dec, delta, r, tau;
  };
  // The rows include two clear hyperbolas, an exact parabola, an orbit just beyond it and an
  // ellipse, with declinations of both signs.
  const Frozen frozen[] = {
      {{{2400000.5, 58005.4886}, 0.255916, 1.201133, 241.8105, 24.5969, 122.7417}, {2400000.5, 58051.25},
       0.050963406631657639, 0.082211362643369867, 0.40499122145474176, 1.3667089418598179,
       0.0023390342236534419},
      {{{2400000.5, 58825.5489}, 2.006548, 3.356476, 209.1244, 308.1481, 44.0526}, {2400000.5, 58818.0},
       2.9479086192021571, -0.21928640041391159, 2.0485266331865875, 2.01358533792851,
       0.011831303122406047},
      {{{2451545.0, 0.0}, 0.5, 1.0, 111.8, 58.1, 162.2}, {2451545.0, 100.25}, 2.8623997058884876,
       -0.37205829896952242, 1.0975469527887998, 1.9933717379198279, 0.0063389025454445285},
      {{{2451545.0, 3000.5}, 0.3, 1.0 + 1e-8, 10.0, 200.0, 80.0}, {2451545.0, 2990.0}, 6.2250119005033069,
       -0.51392837179774653, 0.84686226075197468, 0.43672087303197704, 0.0048910685111752065},
      {{{2433282.5, 0.0}, 2.5, 0.2, 300.0, 10.0, 5.0}, {2433282.5, 5000.125}, 2.3901601599639157,
       0.35618496398702104, 4.5375303213341169, 3.7458631412451635, 0.026206589550316413},
  };
  for (const Frozen& f : frozen) {
    const auto p = astrometricPlace(prepareOrbit(f.el), f.tt, geocentricObserver(earthAt(f.tt)));
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->raRad, f.ra, 1e-12 * f.ra);
    // Some declinations are negative, and without the absolute value their tolerance would be
    // negative and could never be met.
    EXPECT_NEAR(p->decRad, f.dec, 1e-12 * std::fabs(f.dec));
    EXPECT_NEAR(p->deltaAu, f.delta, 1e-12 * f.delta);
    EXPECT_NEAR(p->rAu, f.r, 1e-12 * f.r);
    EXPECT_NEAR(p->lightTimeDays, f.tau, 1e-12 * f.tau);
  }
}

TEST(TotalMagnitude, FollowsTheLogarithmicLaw) {
  struct Row {
    double h, n, delta, r, m;
  };
  // The law is h + 5 log10(delta) + 2.5 n log10(r). The second row gives 5 + 5 - 10 = 0 and the
  // third 8.5 - 10 + 10 = 8.5, so a wrong factor or swapped distances would show.
  const Row rows[] = {{5.0, 4.0, 1.0, 1.0, 5.0}, {5.0, 4.0, 10.0, 0.1, 0.0}, {8.5, 2.0, 0.01, 100.0, 8.5}};
  for (const Row& row : rows) EXPECT_NEAR(totalMagnitude(row.h, row.n, row.delta, row.r), row.m, 1e-14);
}

}  // namespace
}  // namespace cometpos::precise
