/*
 * Sums a trigonometric series for the Sun's rectangular coordinates. The combined arguments are
 * formed once and shared by x, y and z, and each coordinate is then accumulated term by term in
 * single precision.
 */
#include "classic/sun/sun_vector.h"

#include "core/facilities.h"

namespace cometpos {

Vector3 sunVector(const SunArguments& arguments) {
  const float t = arguments.centuries;
  const float ms = arguments.sunMeanAnomaly;
  const float ls = arguments.sunMeanLongitude;
  const float lm = arguments.moonMeanLongitude;
  const float mv = arguments.venusMeanAnomaly;
  const float mm = arguments.marsMeanAnomaly;
  const float mj = arguments.jupiterMeanAnomaly;

  // The arguments of the series, each formed left to right as written.
  const float ms2 = ms * 2.0f;
  const float ms4 = ms * 4.0f;
  const float twoMsMinusTwoMjMinusLs = (ms2 - mj * 2.0f) - ls;
  const float twoMsMinusTwoMvPlusLs = (ms2 - mv * 2.0f) + ls;
  const float msMinusMvPlusLs = (ms - mv) + ls;
  const float marsJupiter = (ms4 - mm * 8.0f) + mj * 3.0f;  // 4Ms - 8Mm + 3Mj
  const float marsJupiterMinusLs = marsJupiter - ls;
  const float marsJupiterPlusLs = marsJupiter + ls;
  const float lmMinusTwoLs = lm - ls * 2.0f;
  const float msPlusLs = ms + ls;
  const float msMinusLs = ms - ls;
  const float msMinusLsMinusMj = msMinusLs - mj;
  const float twoMsMinusLs = ms2 - ls;
  const float twoMsPlusLs = ms2 + ls;

  // Terms run from the smallest coefficient to the largest in each coordinate. Small ones gather
  // before the sum nears 1, where rounding would cost them more, so reordering changes the result.
  float x = cosine(twoMsMinusTwoMjMinusLs) * 0.000011f;
  x = cosine(twoMsMinusTwoMvPlusLs) * 0.000011f + x;
  x = x - cosine(msMinusMvPlusLs) * 0.000012f;
  x = x - cosine(marsJupiterMinusLs) * 0.000012f;
  x = cosine(marsJupiterPlusLs) * 0.000012f + x;
  x = x - cosine(lmMinusTwoLs) * 0.000014f;
  x = cosine(lm) * 0.000017f + x;
  x = sine(twoMsMinusTwoMvPlusLs) * 0.000018f + x;
  x = x - (cosine(msPlusLs) * t) * 0.000021f;
  x = x - sine(msMinusLsMinusMj) * 0.000026f;
  x = cosine(twoMsMinusLs) * 0.000035f + x;
  x = (cosine(msMinusLs) * t) * 0.000063f + x;
  x = cosine(twoMsPlusLs) * 0.000105f + x;
  x = cosine(msPlusLs) * 0.008374f + x;
  // Ms and Ls both gain about 36000 degrees a century, so their difference hardly moves and this
  // term is nearly a constant offset. The Ms + Ls term above runs through two cycles a year.
  x = x - cosine(msMinusLs) * 0.025127f;
  x = cosine(ls) * 0.99986f + x;

  float y = sine(twoMsMinusTwoMvPlusLs) * 0.00001f;
  y = y - sine(twoMsMinusTwoMjMinusLs) * 0.00001f;
  y = y - sine(msMinusMvPlusLs) * 0.000011f;
  y = sine(marsJupiterMinusLs) * 0.000011f + y;
  y = sine(marsJupiterPlusLs) * 0.000011f + y;
  y = sine(lmMinusTwoLs) * 0.000013f + y;
  y = sine(lm) * 0.000016f + y;
  y = y - cosine(twoMsMinusTwoMvPlusLs) * 0.000017f;
  y = y - (sine(msPlusLs) * t) * 0.000019f;
  y = y - cosine(msMinusLsMinusMj) * 0.000024f;
  y = y - sine(twoMsMinusLs) * 0.000032f;
  y = y - (sine(msMinusLs) * t) * 0.000057f;
  y = sine(twoMsPlusLs) * 0.000097f + y;
  y = sine(msPlusLs) * 0.007683f + y;
  y = sine(msMinusLs) * 0.023053f + y;
  y = sine(ls) * 0.917308f + y;

  float z = cosine(msMinusLsMinusMj) * -0.00001f;
  z = z - sine(twoMsMinusLs) * 0.000014f;
  z = z - (sine(msMinusLs) * t) * 0.000025f;
  z = sine(twoMsPlusLs) * 0.000042f + z;
  z = sine(msPlusLs) * 0.003332f + z;
  z = sine(msMinusLs) * 0.009998f + z;
  // The z coefficients are those of y times about 0.4337, the tangent of the obliquity: 0.917308
  // gives 0.3978. Terms that would fall below 0.00001 are absent, such as that in Lm, where
  // 0.000016 would give 0.000007. A changed y term therefore needs its z partner changed too.
  z = sine(ls) * 0.397825f + z;

  return {x, y, z};
}

}  // namespace cometpos
