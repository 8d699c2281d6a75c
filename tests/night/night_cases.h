// What the night's tests share: sites and dates as people give them, three
// comets as the MPC's file gives them, and the refracted altitude.
#pragma once

#include <erfa.h>
#include <erfam.h>

#include <cmath>

#include "night/night.h"
#include "observer/refraction.h"

namespace cometpos::night::cases {

inline Site siteAt(double latitudeDeg, double longitudeDeg, double heightM = 0.0) {
  return Site{latitudeDeg * ERFA_DD2R, longitudeDeg * ERFA_DD2R, heightM, "", ""};
}

// The date's 0h, days from 2000 January 1.
inline double daysOfDate(int year, int month, int day) {
  double djm0 = 0.0, djm = 0.0;
  eraCal2jd(year, month, day, &djm0, &djm);
  return djm0 + djm - kDayZeroJd;
}

// The date as a day of the calendar.
inline CivilDay civilDayOf(int year, int month, int day) { return CivilDay(daysOfDate(year, month, day)); }

inline precise::EclipticJ2000Elements elementsOf(int year, int month, double day, double q, double e, double peri,
                                                 double node, double incl) {
  precise::EclipticJ2000Elements elements;
  double djm0 = 0.0, djm = 0.0;
  eraCal2jd(year, month, static_cast<int>(day), &djm0, &djm);
  elements.perihelionTt = {djm0, djm + (day - std::floor(day))};
  elements.q = q;
  elements.e = e;
  elements.argPerihelionDeg = peri;
  elements.ascendingNodeDeg = node;
  elements.inclinationDeg = incl;
  return elements;
}

// C/2020 F3 (NEOWISE), C/2023 A3 (Tsuchinshan-ATLAS) and 12P/Pons-Brooks as
// the MPC's file gives them.
inline const precise::EclipticJ2000Elements kNeowiseElements =
    elementsOf(2020, 7, 4.4061, 0.294606, 0.999241, 37.3860, 61.0972, 129.1538);
inline const sky::CometBody kNeowise{precise::prepareOrbit(kNeowiseElements), 7.5, 5.2};
inline const sky::CometBody kTsuchinshan{
    precise::prepareOrbit(elementsOf(2024, 9, 27.7408, 0.391411, 1.000091, 308.4937, 21.5594, 139.1105)), 8.0, 3.2};
inline const sky::CometBody kPonsBrooks{
    precise::prepareOrbit(elementsOf(2024, 4, 21.1247, 0.780788, 0.954566, 198.9883, 255.8559, 74.1918)), 5.0, 6.0};

// The apparent altitude of a geometric one, degrees (observer/refraction.h).
inline double apparent(double geometricDeg) {
  return geometricDeg + refractionRad(geometricDeg * ERFA_DD2R) * ERFA_DR2D;
}

}  // namespace cometpos::night::cases
