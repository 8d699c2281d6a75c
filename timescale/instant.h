// An instant as the double-precision engines take it: a two-part Julian date
// on each of the two time scales they need.
#pragma once

namespace cometpos {

// A Julian date split in two parts whose sum is the date (ERFA's convention:
// jd1 + jd2, for example 2451545.0 + 0.25), so that neither part loses the
// resolution of the other. Days.
struct TwoPartJd {
  double jd1 = 0.0;
  double jd2 = 0.0;
};

// One instant on Terrestrial Time (the ephemerides' argument) and on UT1 (the
// Earth's rotation). ut1 - tt is -deltaT; where no site is involved the UT1
// part may be left equal to tt.
struct Instant {
  TwoPartJd tt;
  TwoPartJd ut1;
};

// The instant of a TT Julian date, with UT1 = TT - deltaT (deltaT in seconds).
constexpr Instant instantFromTt(TwoPartJd tt, double deltaTSeconds) {
  return Instant{tt, TwoPartJd{tt.jd1, tt.jd2 - deltaTSeconds / 86400.0}};
}

}  // namespace cometpos
