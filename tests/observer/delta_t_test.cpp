#include "timescale/delta_t.h"
#include "timescale/utc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

namespace cometpos {
namespace {

struct Measured {
  double jd;         // TT
  double seconds;    // TT - UT1
  double tolerance;  // s
  const char* source;
};

// 1962-1972: USNO historic_deltat.data (half-yearly, IERS values), as Skyfield
// carries it in historic_deltat.npy (timescale/data/delta_t_usno_historic.txt).
// 1975-2023: IERS finals2000A.all (Skyfield's iers.npz), from
// timescale/data/delta_t_daily.txt. Both taken off the program's 5-day grid.
constexpr Measured kMeasured[] = {
    {2437665.5, 33.992, 0.01, "USNO 1962-01-01"},
    {2438761.5, 35.738, 0.01, "USNO 1965-01-01"},
    {2439856.5, 38.291, 0.01, "USNO 1968-01-01"},
    {2440587.5, 40.182, 0.01, "USNO 1970-01-01"},
    {2441317.5, 42.227, 0.01, "USNO 1972-01-01"},
    {2442413.50053454, 45.4761380, 0.01, "IERS 1975-01-01"},
    {2446066.50062713, 54.3427024, 0.01, "IERS 1985-01-01"},
    {2447893.50066185, 56.8573245, 0.01, "IERS 1990-01-01"},
    {2451545.50074287, 63.8293987, 0.01, "IERS 2000-01-01"},
    {2455198.50076602, 66.0705546, 0.01, "IERS 2010-01-01"},
    {2457388.50078917, 68.1024205, 0.01, "IERS 2016-01-01"},
    {2458850.50080074, 69.3616274, 0.01, "IERS 2020-01-01"},
    {2459947.50080074, 69.1914789, 0.01, "IERS 2023-01-01"},
    {2460203.50080074, 69.0775622, 0.01, "IERS 2023-09-16, last day"},
};

TEST(DeltaT, FollowsMeasuredValues) {
  for (const auto& m : kMeasured) {
    EXPECT_NEAR(deltaTSeconds(m.jd), m.seconds, m.tolerance) << m.source;
    EXPECT_NEAR(deltaTSeconds(m.jd - m.seconds / 86400.0), m.seconds, m.tolerance) << m.source << " by UT1";
  }
}

// Where one piece hands over to the next, ΔT moves by no more than its own
// rate in a day (under 0.1 s/day everywhere after -1500).
TEST(DeltaT, ContinuousAcrossTheJoins) {
  const double joins[] = {
      2435473.5,                                // the measured values start (1956.0)
      2451545.0 + (1953.0 - 2000.0) * 365.25,   // the spline segment adjusted to them starts
      2441684.5,                                // the IERS daily series takes over (1973)
      2460203.5,                                // the measured values end
      2460203.5 + 800.0 * 365.25,               // the future's cubic meets the parabola
      2451545.0 + (-720.0 - 2000.0) * 365.25,   // the splines start
      2451545.0 + (-1520.0 - 2000.0) * 365.25,  // the parabola ends in the past
  };
  for (double join : joins) {
    double previous = deltaTSeconds(join - 40.0);
    for (double jd = join - 39.0; jd <= join + 40.0; jd += 1.0) {
      const double now = deltaTSeconds(jd);
      EXPECT_LT(std::fabs(now - previous), 0.1) << "at JD " << jd;
      previous = now;
    }
  }
}

TEST(DeltaT, NearFutureContinuesTheMeasuredDrift) {
  // Ten years on the guess stays within a few seconds of today's 69 s (the
  // Espenak-Meeus polynomial for 2005-2050 gives about 75 s for 2033).
  const double in2033 = 2451545.0 + 33.0 * 365.25;
  EXPECT_NEAR(deltaTSeconds(in2033), 69.0, 4.0);
  // Far from any data: the long-term parabola -320 + 32.5 u^2, u = (y - 1825)/100.
  const double year = -4000.0, u = (year - 1825.0) / 100.0;
  EXPECT_NEAR(deltaTSeconds(2451545.0 + (year - 2000.0) * 365.25), -320.0 + 32.5 * u * u, 1e-6);
}

// A clock's UTC to TT by the leap seconds of IERS Bulletin C (32 s in 1999,
// 36 s at the end of 2016, 37 s since), to the whole second of TT, TT ticking
// on through the leap second 2016-12-31T23:59:60; UT1 is the UTC.
TEST(Clock, UtcToTtByTheLeapSecondsToTheWholeSecond) {
  const struct {
    int year, month, day;
    double second;
    double utcDays, ttSeconds;  // TT: whole seconds after 0h of utcDays' date
  } cases[] = {
      {1999, 1, 1, 0.0, -365.0, 64.0},         {2016, 12, 31, 86399.0, 6209.0, 86399.0 + 68.0},
      {2016, 12, 31, 86400.0, 6209.0, 86400.0 + 68.0}, {2017, 1, 1, 0.0, 6210.0, 69.0},
      {2026, 6, 21, 43200.0, 9668.0, 43200.0 + 69.0},  {2300, 1, 1, 0.0, 109573.0, 69.0},
  };
  for (const auto& c : cases) {
    const Instant at = instantOfClockUtc(c.year, c.month, c.day, c.second);
    EXPECT_EQ(at.tt.jd1, kDayZeroJd);
    EXPECT_EQ(at.tt.jd2, (c.utcDays * 86400.0 + c.ttSeconds) / 86400.0) << c.year;
    EXPECT_EQ(at.ut1.jd2, c.utcDays + c.second / 86400.0) << c.year;
  }
}

TEST(DeltaT, InstantFromUtAddsDeltaT) {
  const TwoPartJd ut1{2451545.0, 0.25};
  const Instant instant = instantFromUt(ut1);
  EXPECT_EQ(instant.ut1.jd1, ut1.jd1);
  EXPECT_EQ(instant.ut1.jd2, ut1.jd2);
  EXPECT_NEAR((instant.tt.jd1 - ut1.jd1 + instant.tt.jd2 - ut1.jd2) * 86400.0, 63.83, 0.01);
}

// The day counts' scale is their type: a count is made and read only by
// name, the two scales neither mix, convert nor compare, a duration keeps
// the scale, and a count costs what a double does.
template <class A, class B>
concept Addable = requires(A a, B b) { a + b; };
template <class A, class B>
concept Subtractable = requires(A a, B b) { a - b; };
template <class A, class B>
concept Comparable = requires(A a, B b) { a < b; };
static_assert(!std::is_convertible_v<double, TtDays> && !std::is_convertible_v<TtDays, double>);
static_assert(!std::is_convertible_v<TtDays, UtDays> && !std::is_convertible_v<UtDays, TtDays>);
static_assert(!std::is_constructible_v<UtDays, TtDays>);
static_assert(!Addable<TtDays, TtDays> && !Addable<TtDays, UtDays>);
static_assert(!Subtractable<TtDays, UtDays> && !Comparable<TtDays, UtDays> && !Comparable<UtDays, double>);
static_assert(std::is_same_v<decltype(TtDays{} + 1.0), TtDays> && std::is_same_v<decltype(UtDays{} - 1.0), UtDays>);
static_assert(std::is_same_v<decltype(TtDays{} - TtDays{}), double>);
static_assert(sizeof(TtDays) == sizeof(double) && std::is_trivially_copyable_v<UtDays>);

// A count's instant keeps the count on its own scale bit for bit and puts
// the other ΔT away, ΔT as deltaTSeconds gives it (the measured 63.83 s of
// 2000 January 1.5 within the tables' 0.01 s).
TEST(DeltaT, ADayCountsInstantIsOnItsScale) {
  const Instant tt = instantOf(TtDays(0.5 + 1.0 / 3.0));
  const Instant ut = instantOf(UtDays(0.5 + 1.0 / 3.0));
  EXPECT_EQ(ttDaysOf(tt), TtDays(0.5 + 1.0 / 3.0));
  EXPECT_EQ(utDaysOf(ut), UtDays(0.5 + 1.0 / 3.0));
  EXPECT_NEAR((ttDaysOf(tt).days - utDaysOf(tt).days) * 86400.0, 63.83, 0.01);
  EXPECT_NEAR((ttDaysOf(ut).days - utDaysOf(ut).days) * 86400.0, 63.83, 0.01);
  EXPECT_EQ(julianDateOf(UtDays(0.25)).jd1, kDayZeroJd);
  EXPECT_EQ(julianDateOf(UtDays(0.25)).jd2, 0.25);
}

}  // namespace
}  // namespace cometpos
