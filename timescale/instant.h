// An instant as the double-precision engines take it: a two-part Julian date
// on each of the two time scales they need; and the day counts people type,
// days from 2000 January 1, 0h on a named scale.
#pragma once

#include <compare>

namespace cometpos {

// The day zero of every day count of the program: 2000 January 1, 0h, Julian
// date 2451544.5 (on whichever scale the count is on).
inline constexpr double kDayZeroJd = 2451544.5;

// A Julian date split in two parts whose sum is the date (ERFA's convention:
// jd1 + jd2, for example 2451545.0 + 0.25), so that neither part loses the
// resolution of the other. Days.
struct TwoPartJd {
  double jd1 = 0.0;
  double jd2 = 0.0;
};

// One instant on Terrestrial Time (the ephemerides' argument) and on UT1 (the
// Earth's rotation), ut1 - tt = -ΔT (timescale/delta_t.h makes both from
// either).
struct Instant {
  TwoPartJd tt;
  TwoPartJd ut1;
};

// The time scale a day count is on: TT (tables, the dialogue), or UT (UT1;
// UTC taken for it, within 0.9 s) for the times of a site.
enum class TimeScale { tt, ut1 };

// The instant of a TT Julian date, with UT1 = TT - deltaT (deltaT in seconds).
constexpr Instant instantFromTt(TwoPartJd tt, double deltaTSeconds) {
  return Instant{tt, TwoPartJd{tt.jd1, tt.jd2 - deltaTSeconds / 86400.0}};
}

// Days from kDayZeroJd to the date: (jd1 - kDayZeroJd) + jd2, so that a date
// made from a day count with jd1 = kDayZeroJd gives that count back exactly.
constexpr double daysFromDayZero(TwoPartJd jd) { return (jd.jd1 - kDayZeroJd) + jd.jd2; }

// The instant as a day count on the scale, days from kDayZeroJd.
constexpr double daysOn(const Instant& at, TimeScale scale) {
  return daysFromDayZero(scale == TimeScale::tt ? at.tt : at.ut1);
}

// A day count whose scale is in its type: days from kDayZeroJd on Scale, the
// form in which dates pass between the folders (TtDays, UtDays). One double,
// no more: built only by name (TtDays{d}, ttDaysOf, utDaysOf), the count
// read back as .days; a duration (days, a bare double) added or taken away
// keeps the scale, two counts of one scale differ by a duration, and counts
// of the two scales neither mix nor compare (a day count turns into the
// other scale only through its instant, instantOf of timescale/delta_t.h).
template <TimeScale Scale>
struct DayCount {
  static constexpr TimeScale scale = Scale;
  double days = 0.0;

  constexpr DayCount() = default;
  constexpr explicit DayCount(double count) : days(count) {}

  friend constexpr DayCount operator+(DayCount at, double duration) { return DayCount(at.days + duration); }
  friend constexpr DayCount operator-(DayCount at, double duration) { return DayCount(at.days - duration); }
  friend constexpr double operator-(DayCount later, DayCount earlier) { return later.days - earlier.days; }
  friend constexpr bool operator==(DayCount, DayCount) = default;
  friend constexpr auto operator<=>(DayCount a, DayCount b) { return a.days <=> b.days; }
};

// Days from kDayZeroJd on Terrestrial Time: tables without a site, epochs.
using TtDays = DayCount<TimeScale::tt>;
// Days from kDayZeroJd on UT1 (UTC taken for it, within 0.9 s): a site's
// times, the night's search, observers' estimates.
using UtDays = DayCount<TimeScale::ut1>;

// A day count on a clock that is neither scale's own: a day of the
// calendar, a local zone's clock, a table's scale chosen at run time; days
// from 2000 January 1, 0h of that clock, which Clock names (a tag, never
// defined). Like DayCount: built only by name, the count read back as
// .days; a duration (days) added or taken away keeps the clock, two counts
// of one clock differ by a duration, counts of two clocks neither mix nor
// compare.
template <class Clock>
struct ClockDays {
  double days = 0.0;

  constexpr ClockDays() = default;
  constexpr explicit ClockDays(double count) : days(count) {}

  constexpr ClockDays& operator++() {
    days += 1.0;
    return *this;
  }
  friend constexpr ClockDays operator+(ClockDays at, double duration) { return ClockDays(at.days + duration); }
  friend constexpr ClockDays operator-(ClockDays at, double duration) { return ClockDays(at.days - duration); }
  friend constexpr double operator-(ClockDays later, ClockDays earlier) { return later.days - earlier.days; }
  friend constexpr bool operator==(ClockDays, ClockDays) = default;
  friend constexpr auto operator<=>(ClockDays a, ClockDays b) { return a.days <=> b.days; }
};

// The instant as a day count on TT and on UT1 (daysOn).
constexpr TtDays ttDaysOf(const Instant& at) { return TtDays(daysFromDayZero(at.tt)); }
constexpr UtDays utDaysOf(const Instant& at) { return UtDays(daysFromDayZero(at.ut1)); }

// The Julian date of a day count on its own scale, {kDayZeroJd, days}.
template <TimeScale Scale>
constexpr TwoPartJd julianDateOf(DayCount<Scale> at) {
  return TwoPartJd{kDayZeroJd, at.days};
}

}  // namespace cometpos
