/*
 * Turns an orbit's angles into two perpendicular unit axes, then places points of the orbit on
 * them. The first function does the trigonometry of the orientation, so the second needs only the
 * sine and cosine of the true anomaly for each point. P points to perihelion and Q lies 90 degrees
 * ahead of it in the direction of motion.
 */
#include "classic/orbit/orientation.h"

#include "core/facilities.h"

namespace cometpos {

OrientationVectors orientationVectors(const CometElements& elements, float& obliquity) {
  const float radiansPerDegree = kPi / 180.0f;
  // 23.4457889 degrees (23 26' 44.84"), the product taken in double.
  const float epsilon = static_cast<float>(static_cast<double>(radiansPerDegree) * 23.4457889);

  const float omega = elements.argOfPerihelion * radiansPerDegree;
  const float node = elements.ascendingNode * radiansPerDegree;
  const float incl = elements.inclination * radiansPerDegree;

  const float sw = sine(omega), cw = cosine(omega);
  const float sN = sine(node), cN = cosine(node);
  const float si = sine(incl), ci = cosine(incl);
  const float se = sine(epsilon), ce = cosine(epsilon);
  const float minusSw = -sw;

  // Components in the ecliptic frame that the obliquity then turns.
  const float pEclipticY = (cw * sN) + ((sw * cN) * ci);
  const float qEclipticY = (minusSw * sN) + ((cw * cN) * ci);

  OrientationVectors result;
  // The turn by the obliquity is about the x axis, so x has no epsilon in it. With all three
  // angles 0, P is (1, 0, 0) and Q is (0, ce, se), about (0, 0.917, 0.398).
  result.P.x = (cw * cN) - ((sw * sN) * ci);
  result.P.y = (pEclipticY * ce) - ((sw * si) * se);
  result.P.z = ((sw * si) * ce) + (pEclipticY * se);
  result.Q.x = (minusSw * cN) - ((cw * sN) * ci);
  result.Q.y = (qEclipticY * ce) - ((cw * si) * se);
  result.Q.z = ((cw * si) * ce) + (qEclipticY * se);
  obliquity = epsilon;
  return result;
}

Vector3 heliocentricVector(const OrientationVectors& orientation, const OrbitPoint& point) {
  // In the plane of the orbit, x towards perihelion.
  const float inPlaneX = cosine(point.trueAnomaly) * point.radius;
  const float inPlaneY = sine(point.trueAnomaly) * point.radius;
  const OrientationVectors& o = orientation;
  return {(o.P.x * inPlaneX) + (o.Q.x * inPlaneY),
          (o.P.y * inPlaneX) + (o.Q.y * inPlaneY),
          (o.P.z * inPlaneX) + (o.Q.z * inPlaneY)};
}

}  // namespace cometpos
