/*
 * Computes the time argument and the mean angles that the Sun's series takes. Each angle is built
 * in three steps: the whole revolutions per century are reduced to a remainder, the constant at
 * the epoch is added, and the rest of the motion follows as terms in T. Some sums are formed in
 * double and rounded once, so changing where a cast stands can change the last digits.
 */
#include "classic/sun/sun_arguments.h"

#include "core/facilities.h"

namespace cometpos {

float revolutionAngle(float revolutionsPerCentury, float centuries) {
  const float revolutions = revolutionsPerCentury * centuries;
  // Flooring keeps the result positive before the epoch as well: 123.45 revolutions leave 162
  // degrees, and -0.25 leaves 270.
  return (revolutions - floorOf(revolutions)) * 360.0f;
}

namespace {

// A base sum formed in double and rounded once to float.
float inDouble(double value) { return static_cast<float>(value); }

double wide(float value) { return static_cast<double>(value); }

}  // namespace

SunArguments sunArguments(JulianDate date) {
  const float days = date.whole - 2415020.0f;
  const float t = (days + date.fraction) * 0.000027378508f;

  // General precession in longitude from 1950.0 to the date, degrees.
  const float rate = t * 0.000308f + 1.396195f;
  const float sinceEpoch = t - 0.499998f;
  // Zero when T is 0.499998, the epoch 1950.0. It is taken from the two longitudes, which count
  // from the equinox, but not from the anomalies, which count from perihelion.
  const float precession = sinceEpoch * rate;

  const float a100 = revolutionAngle(100.0f, t);
  const float a1336 = revolutionAngle(1336.0f, t);
  const float a162 = revolutionAngle(162.0f, t);
  const float a53 = revolutionAngle(53.0f, t);
  const float a8 = revolutionAngle(8.0f, t);

  const float msBase = inDouble(wide(a100) + 358.475833);
  const float lsBase = inDouble((wide(a100) - wide(precession)) + 279.696678);
  const float lmBase = inDouble((wide(a1336) - wide(precession)) + 270.434164);
  const float mvBase = inDouble(wide(a162) + 212.603219);
  const float mmBase = inDouble(wide(a53) + 319.529425);
  const float mjBase = inDouble(wide(a8) + 225.444651);

  // Degrees, with the T terms.
  const float ms = ((-0.95025f - t * 0.00015f) * t) + msBase;
  const float moonSquare = t * 0.001133f;
  const float lm = inDouble(wide(lmBase) + wide(t) * (307.883142 - wide(moonSquare)));
  const float ls = ((t * 0.000303f + 0.76892f) * t) + lsBase;
  const float venusSquare = t * 0.001286f;
  const float mv = inDouble(wide(mvBase) + wide(t) * (wide(venusSquare) + 197.803875));
  const float mm = ((t * 0.000181f + 59.8585f) * t) + mmBase;
  const float mj = inDouble(wide(mjBase) + wide(t) * 154.906654);

  constexpr float kRadiansPerDegree = 0.017453292f;
  SunArguments result;
  result.centuries = t;
  result.sunMeanAnomaly = ms * kRadiansPerDegree;
  result.sunMeanLongitude = ls * kRadiansPerDegree;
  result.moonMeanLongitude = lm * kRadiansPerDegree;
  result.venusMeanAnomaly = mv * kRadiansPerDegree;
  result.marsMeanAnomaly = mm * kRadiansPerDegree;
  result.jupiterMeanAnomaly = mj * kRadiansPerDegree;
  return result;
}

}  // namespace cometpos
