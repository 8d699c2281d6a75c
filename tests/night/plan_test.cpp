// Nights one after another against the program's own altitudes scanned
// every 10 s: each night's dark stretch, longest window, best altitude, m1
// then and minutes without the Moon, or why it has no window, at sites from
// 60° S to 78° N in every season, polar day and night among them; the Sun's
// bands and the Moon's rising and setting as the scan has them; and the
// comets of a range of nights as each night's list has them.
#include <gtest/gtest.h>

#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "night/plan.h"
#include "night/sun_and_moon.h"
#include "tests/night/night_cases.h"

namespace cometpos::night {
namespace {

using namespace cases;

constexpr double kTenSeconds = 10.0 / 86400.0;
constexpr double kMinute = 1.0 / 1440.0;

// A night scanned every 10 s: the Sun's geometric altitude, the comet's and
// the Moon's apparent altitudes, the comet's m1.
struct Scan {
  std::vector<double> t, sun, comet, moon, m1;
};

Scan scanNight(const Site& site, const sky::CometBody& comet, Interval night) {
  sky::Viewpoint view = sky::siteViewpoint(site);
  Scan scan;
  for (double t = night.start.days; t <= night.end.days; t += kTenSeconds) {
    const sky::SkyFrame frame = sky::skyFrameAt(view, nightInstant(t));
    const auto place = sky::cometAt(frame, comet);
    scan.t.push_back(t);
    scan.sun.push_back(sky::sunAt(frame).geometricAltitudeRad * ERFA_DR2D);
    scan.comet.push_back(place ? place->horizontal->apparentAltitudeRad * ERFA_DR2D : -90.0);
    scan.m1.push_back(place && place->m1 ? *place->m1 : NAN);
    scan.moon.push_back(sky::moonAt(frame, view.moon).horizontal.apparentAltitudeRad * ERFA_DR2D);
  }
  return scan;
}

// The runs of samples where `holds` is true, as intervals from the middle
// between the last sample outside and the first inside (the night's ends
// where a run reaches them).
template <class F>
std::vector<Interval> runs(const Scan& scan, const Interval& night, F&& holds) {
  std::vector<Interval> found;
  bool inside = false;
  for (std::size_t k = 0; k < scan.t.size(); ++k) {
    const bool now = holds(k);
    if (now && !inside) found.push_back({k == 0 ? night.start : UtDays(scan.t[k] - 0.5 * kTenSeconds), night.end});
    if (!now && inside) found.back().end = UtDays(scan.t[k] - 0.5 * kTenSeconds);
    inside = now;
  }
  return found;
}

std::optional<Interval> longest(const std::vector<Interval>& intervals) {
  std::optional<Interval> best;
  for (const Interval& i : intervals) {
    if (!best || i.end - i.start > best->end - best->start + 1e-9) best = i;
  }
  return best;
}

struct PlanCase {
  double latitudeDeg, longitudeDeg;
  int year, month, day, nights;
  const sky::CometBody* comet;
};

// Each night of the range: a window most of them, none while it never gets
// dark (60° N and 78° N in summer, Tromsø at midsummer), none while the
// comet stays below the horizon (60° S), none while it is up only in the
// day (Tsuchinshan-ATLAS before its perihelion); dark all night (78° N in
// December), two windows a night (12P at 50° N in January).
const PlanCase kPlanCases[] = {
    {52.0, 13.4, 2020, 7, 10, 3, &kNeowise},       {60.0, 10.0, 2020, 7, 20, 1, &kNeowise},
    {78.2, 15.6, 2020, 6, 21, 1, &kNeowise},       {69.65, 18.96, 2026, 6, 21, 1, &kPonsBrooks},
    {-60.0, -70.0, 2020, 7, 20, 1, &kNeowise},     {78.2, 15.6, 2023, 12, 22, 2, &kPonsBrooks},
    {35.0, -106.6, 2024, 10, 8, 1, &kTsuchinshan}, {35.0, -106.6, 2024, 10, 18, 2, &kTsuchinshan},
    {-33.9, 18.4, 2024, 10, 5, 1, &kTsuchinshan},  {50.0, 10.0, 2024, 1, 16, 1, &kPonsBrooks},
    {19.8, -155.5, 2024, 3, 20, 1, &kPonsBrooks},  {64.8, -147.7, 2024, 3, 20, 1, &kPonsBrooks},
    {52.0, 13.4, 2020, 7, 16, 3, &kNeowise},       {-33.9, 18.4, 2024, 10, 21, 3, &kTsuchinshan},
    {35.0, -106.6, 2024, 3, 2, 3, &kPonsBrooks},
};

TEST(NightPlan, EachNightAsATenSecondScanHasIt) {
  int windows = 0, without = 0;
  for (const PlanCase& c : kPlanCases) {
    const Site site = siteAt(c.latitudeDeg, c.longitudeDeg);
    sky::Viewpoint view = sky::siteViewpoint(site);
    const CivilDay first = civilDayOf(c.year, c.month, c.day);
    const NightSettings settings;
    const std::vector<NightRecord> records =
        nightsOfComet(view, site, first, first + c.nights - 1, settings, *c.comet);
    ASSERT_EQ(records.size(), static_cast<std::size_t>(c.nights));
    for (const NightRecord& r : records) {
      SCOPED_TRACE(::testing::Message() << c.latitudeDeg << " " << c.longitudeDeg << " night " << r.date.days);
      EXPECT_EQ(r.night.start, nightOf(r.date, site).start);
      const Scan scan = scanNight(site, *c.comet, r.night);
      const auto darkAt = [&](std::size_t k) { return scan.sun[k] <= settings.sunBelowDeg; };
      const std::optional<Interval> dark = longest(runs(scan, r.night, darkAt));
      ASSERT_EQ(r.dark.has_value(), dark.has_value());
      if (dark) {
        EXPECT_NEAR(r.dark->start.days, dark->start.days, kMinute);
        EXPECT_NEAR(r.dark->end.days, dark->end.days, kMinute);
      }
      const auto observable = [&](std::size_t k) { return darkAt(k) && scan.comet[k] >= settings.minAltitudeDeg; };
      const std::optional<Interval> window = longest(runs(scan, r.night, observable));
      ASSERT_EQ(r.window.has_value(), window.has_value());
      if (!window) {
        ++without;
        const bool high = std::any_of(scan.comet.begin(), scan.comet.end(),
                                      [&](double a) { return a >= settings.minAltitudeDeg; });
        EXPECT_EQ(r.why, !dark ? NoWindow::neverDark : high ? NoWindow::lowWhileDark : NoWindow::neverHighEnough);
        continue;
      }
      ++windows;
      EXPECT_EQ(r.why, NoWindow::none);
      EXPECT_NEAR(daysOn(r.window->start, TimeScale::ut1), window->start.days, 2 * kMinute);
      EXPECT_NEAR(daysOn(r.window->end, TimeScale::ut1), window->end.days, 2 * kMinute);
      // The best moment: the highest sample in the window, and m1 then.
      std::size_t best = 0;
      double moonless = 0.0;
      for (std::size_t k = 0; k < scan.t.size(); ++k) {
        if (scan.t[k] < window->start.days || scan.t[k] > window->end.days) continue;
        if (scan.comet[k] > scan.comet[best] || scan.t[best] < window->start.days) best = k;
        if (scan.moon[k] < 0.0) moonless += kTenSeconds * 1440.0;
      }
      const MomentFigures& f = r.window->best.figures;
      EXPECT_NEAR(f.altitudeDeg, scan.comet[best], 0.1);
      ASSERT_TRUE(f.m1.has_value());
      EXPECT_NEAR(*f.m1, scan.m1[best], 0.02);
      EXPECT_NEAR(f.moonAltitudeDeg, scan.moon[best], 1.0);
      EXPECT_NEAR(r.moonlessMinutes, moonless, 5.0);
    }
  }
  // The table holds both kinds of night.
  EXPECT_GE(windows, 8);
  EXPECT_GE(without, 5);
}

// The Sun's band at its geometric altitude, degrees.
SunBand bandOf(double sunDeg) {
  return sunDeg >= kSunriseAltitudeDeg        ? SunBand::day
         : sunDeg >= kCivilTwilightDeg        ? SunBand::civil
         : sunDeg >= kNauticalTwilightDeg     ? SunBand::nautical
         : sunDeg >= kAstronomicalTwilightDeg ? SunBand::astronomical
                                              : SunBand::night;
}

// The night cut into the Sun's bands as the scan has them (each boundary
// within a minute), in time order, covering the night; and the Moon's
// rising and setting within a minute of the scan's.
TEST(NightPlan, SunBandsAndTheMoonAsTheScanHasThem) {
  const struct {
    double latitudeDeg, longitudeDeg;
    int year, month, day;
  } cases[] = {{52.0, 13.4, 2020, 3, 20}, {78.2, 15.6, 2023, 12, 22}, {-33.9, 18.4, 2024, 10, 20},
               {60.0, 10.0, 2020, 7, 20}, {0.0, -78.5, 2024, 10, 14}, {80.0, 10.0, 2024, 1, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.latitudeDeg);
    const Site site = siteAt(c.latitudeDeg, c.longitudeDeg);
    sky::Viewpoint view = sky::siteViewpoint(site);
    NightSky sky = prepareNightSky(view, nightOf(civilDayOf(c.year, c.month, c.day), site), NightSettings{});
    const Scan scan = scanNight(site, kNeowise, sky.night);
    std::vector<SunStretch> scanned;
    for (std::size_t k = 0; k < scan.t.size(); ++k) {
      const SunBand band = bandOf(scan.sun[k]);
      if (scanned.empty() || scanned.back().band != band) {
        if (!scanned.empty()) scanned.back().span.end = UtDays(scan.t[k] - 0.5 * kTenSeconds);
        scanned.push_back({{k == 0 ? sky.night.start : UtDays(scan.t[k] - 0.5 * kTenSeconds), sky.night.end}, band});
      }
    }
    const std::vector<SunStretch> found = sunStretches(sky);
    ASSERT_EQ(found.size(), scanned.size());
    for (std::size_t k = 0; k < found.size(); ++k) {
      EXPECT_EQ(found[k].band, scanned[k].band) << k;
      EXPECT_NEAR(found[k].span.start.days, scanned[k].span.start.days, kMinute) << k;
      EXPECT_NEAR(found[k].span.end.days, scanned[k].span.end.days, kMinute) << k;
    }
    EXPECT_EQ(found.front().span.start, sky.night.start);
    EXPECT_EQ(found.back().span.end, sky.night.end);
    const MoonOverSpan moon = moonOver(sky, sky.night);
    EXPECT_EQ(moon.upAtStart, scan.moon.front() >= 0.0);
    std::vector<double> turns;
    for (std::size_t k = 0; k + 1 < scan.t.size(); ++k) {
      if ((scan.moon[k] >= 0.0) != (scan.moon[k + 1] >= 0.0)) turns.push_back(scan.t[k] + 0.5 * kTenSeconds);
    }
    ASSERT_EQ(moon.horizon.size(), turns.size());
    for (std::size_t k = 0; k < turns.size(); ++k) EXPECT_NEAR(moon.horizon[k].time, turns[k], kMinute);
  }
}

// A made-up night of hourly altitudes, linear between them, whose Sun
// touches -6° at 2h and -18° at 7h and turns back: each touch is a cut
// (found twice, once from each side) with one band on both sides, and the
// stretches on either side of it are one.
TEST(NightPlan, AStretchTouchingALevelIsOneStretch) {
  const double altitudes[] = {-3, -8, -6, -9, -15, -20, -25, -18, -21, -14, -10, -4};
  const auto altitudeAt = [&](double t) {
    const auto k = std::min(static_cast<std::size_t>(t), std::size(altitudes) - 2);
    return altitudes[k] + (t - static_cast<double>(k)) * (altitudes[k + 1] - altitudes[k]);
  };
  // The night's ends, then where each hour's line meets each level, level by level.
  std::vector<double> cuts = {0.0, static_cast<double>(std::size(altitudes) - 1)};
  for (const double level : {kSunriseAltitudeDeg, kCivilTwilightDeg, kNauticalTwilightDeg, kAstronomicalTwilightDeg}) {
    for (std::size_t k = 0; k + 1 < std::size(altitudes); ++k) {
      const double a = altitudes[k] - level, b = altitudes[k + 1] - level;
      if (a * b <= 0 && a != b) cuts.push_back(static_cast<double>(k) + a / (a - b));
    }
  }
  const std::vector<SunStretch> found = bandStretches(cuts, [&](double t) { return bandOf(altitudeAt(t)); });
  const struct {
    double start, end;
    SunBand band;
  } expected[] = {{0.0, 0.6, SunBand::civil},
                  {0.6, 3.5, SunBand::nautical},
                  {3.5, 4.6, SunBand::astronomical},
                  {4.6, 8.0 + 3.0 / 7, SunBand::night},
                  {8.0 + 3.0 / 7, 9.5, SunBand::astronomical},
                  {9.5, 10.0 + 2.0 / 3, SunBand::nautical},
                  {10.0 + 2.0 / 3, 11.0, SunBand::civil}};
  ASSERT_EQ(found.size(), std::size(expected));
  for (std::size_t k = 0; k < found.size(); ++k) {
    EXPECT_EQ(found[k].band, expected[k].band) << k;
    EXPECT_NEAR(found[k].span.start.days, expected[k].start, 1e-12) << k;
    EXPECT_NEAR(found[k].span.end.days, expected[k].end, 1e-12) << k;
  }
}

// Near the pole in winter the Sun climbs above the dark level for a while
// close to one end of the night (its noon falls inside the night, not at
// its start): the night has two dark stretches, both as the scan has them,
// and the night's dark stretch is the longer one.
TEST(NightPlan, ANightOfTwoDarkStretchesHasTheLongerAsItsDark) {
  const Site site = siteAt(80.0, 10.0);
  sky::Viewpoint view = sky::siteViewpoint(site);
  const NightSettings settings;
  NightSky sky = prepareNightSky(view, nightOf(civilDayOf(2024, 1, 10), site), settings);
  const Scan scan = scanNight(site, kNeowise, sky.night);
  const std::vector<Interval> scanned =
      runs(scan, sky.night, [&](std::size_t k) { return scan.sun[k] <= settings.sunBelowDeg; });
  ASSERT_EQ(scanned.size(), 2u);
  ASSERT_EQ(sky.dark.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_NEAR(sky.dark[k].start.days, scanned[k].start.days, kMinute) << k;
    EXPECT_NEAR(sky.dark[k].end.days, scanned[k].end.days, kMinute) << k;
  }
  const Interval expected = *longest(scanned);
  const std::optional<Interval> dark = longestDark(sky);
  ASSERT_TRUE(dark);
  EXPECT_NEAR(dark->start.days, expected.start.days, kMinute);
  EXPECT_NEAR(dark->end.days, expected.end.days, kMinute);
  // The night's summary and its record say the same stretch.
  EXPECT_EQ(summarizeNight(sky).dark->start, dark->start);
  const std::vector<NightRecord> records =
      nightsOfComet(view, site, civilDayOf(2024, 1, 10), civilDayOf(2024, 1, 10), settings, kPonsBrooks);
  ASSERT_EQ(records.size(), 1u);
  ASSERT_TRUE(records[0].dark);
  EXPECT_EQ(records[0].dark->start, dark->start);
  EXPECT_EQ(records[0].dark->end, dark->end);
}

// The comets of a range: each night judged as that night's list judges it.
// Two comets of the same orbit a magnitude apart and one that never
// qualifies (too faint), at 50° N over four nights of July 2020.
TEST(NightPlan, TheCometsOfARangeAsEachNightsListHasThem) {
  const Site site = siteAt(50.0, 10.0);
  const precise::EclipticJ2000Elements& neowise = kNeowiseElements;
  const std::vector<ListedComet> comets = {
      {"faint", neowise, 20.0, 5.2}, {"NEOWISE", neowise, 7.5, 5.2}, {"no magnitude", neowise, {}, {}},
      {"brighter", neowise, 6.5, 5.2}};
  const TonightSettings list{9.0, 15.0};
  const CivilDay first = civilDayOf(2020, 7, 14);
  sky::Viewpoint view = sky::siteViewpoint(site);
  const RangeList range = cometsOverNights(view, site, first, first + 3, NightSettings{}, list, comets);
  ASSERT_EQ(range.dates.size(), 4u);
  EXPECT_EQ(range.withoutMagnitude, 1);
  EXPECT_EQ(range.darkNights, 4);
  ASSERT_EQ(range.entries.size(), 2u);
  EXPECT_EQ(range.entries[0].best.name, "brighter");
  EXPECT_EQ(range.entries[1].best.name, "NEOWISE");
  for (const RangeEntry& entry : range.entries) {
    SCOPED_TRACE(entry.best.name);
    double longestMinutes = 0.0, longestM1 = 0.0;
    double brightestM1 = 99.0, moonless = 0.0;
    CivilDay longestDate, brightestDate;
    for (std::size_t n = 0; n < range.dates.size(); ++n) {
      NightSky sky = prepareNightSky(view, nightOf(range.dates[n], site), NightSettings{});
      EXPECT_EQ(range.moonFractions[n], moonFractionOfNight(sky));
      const TonightList night = cometsTonight(sky, comets, list);
      const auto listed = std::find_if(night.entries.begin(), night.entries.end(),
                                       [&](const TonightEntry& e) { return e.name == entry.best.name; });
      const auto recorded = std::find_if(entry.nights.begin(), entry.nights.end(),
                                         [&](const ListedNight& l) { return l.date == range.dates[n]; });
      ASSERT_EQ(listed != night.entries.end(), recorded != entry.nights.end()) << n;
      if (listed == night.entries.end()) continue;
      EXPECT_EQ(recorded->windowMinutes, windowDays(listed->window) * 1440.0);
      EXPECT_EQ(recorded->bestAltitudeDeg, listed->window.best.figures.altitudeDeg);
      EXPECT_EQ(recorded->m1, listed->m1);
      // The night's own record (nightRecord) of that window: its minutes without the Moon.
      const NightRecord own = nightRecord(sky, range.dates[n], searchedBody(sky, comets[listed->comet], {}));
      if (own.window && windowDays(*own.window) == windowDays(listed->window)) {
        EXPECT_NEAR(recorded->moonlessMinutes, own.moonlessMinutes, 1e-9);
      }
      moonless = std::max(moonless, recorded->moonlessMinutes);
      if (listed->m1 < brightestM1) {
        brightestM1 = listed->m1;
        brightestDate = range.dates[n];
      }
      if (recorded->windowMinutes > longestMinutes) {
        longestMinutes = recorded->windowMinutes;
        longestDate = range.dates[n];
        longestM1 = listed->m1;
      }
    }
    EXPECT_EQ(entry.bestDate, longestDate);
    EXPECT_EQ(entry.best.m1, longestM1);
    EXPECT_EQ(entry.brightest.m1, brightestM1);
    EXPECT_EQ(entry.brightest.date, brightestDate);
    ASSERT_FALSE(entry.nights.empty());
    EXPECT_EQ(entry.firstDate, entry.nights.front().date);
    EXPECT_EQ(entry.lastDate, entry.nights.back().date);
    EXPECT_EQ(entry.nightCount, static_cast<int>(entry.nights.size()));
    EXPECT_EQ(entry.longestMoonlessMinutes, moonless);
    EXPECT_EQ(comets[entry.best.comet].name, entry.best.name);
  }
}

}  // namespace
}  // namespace cometpos::night
