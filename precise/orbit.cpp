#include "precise/orbit.h"

#include <erfa.h>
#include <erfam.h>

#include <array>
#include <cmath>
#include <limits>

namespace cometpos::precise {
namespace {

constexpr double kMaxDaysFromPerihelion = 1e8;

bool finite(double x) { return std::isfinite(x); }

// The parabola's universal anomaly for dt (Barker's equation
// q s + mu s^3 / 6 = dt, its one real root in the form of sinh and asinh,
// free of cancellation): the starting value where no earlier solution is known.
double parabolicAnomaly(const PreparedOrbit& orbit, double dt) {
  const double p = 6.0 * orbit.q / orbit.mu;
  const double m = std::sqrt(p / 3.0);
  return 2.0 * m * std::sinh(std::asinh(3.0 * dt / (orbit.mu * p * m)) / 3.0);
}

}  // namespace

void stumpff(double z, double& c2, double& c3) {
  if (std::fabs(z) < 2.5) {
    // c2 = sum (-z)^k / (2k+2)!, c3 = sum (-z)^k / (2k+3)!, by Horner from
    // the last term.
    double s2 = 0.0;
    double s3 = 0.0;
    for (int k = 13; k >= 0; --k) {
      // Ratio of term k+1 to term k: -z / ((2k+3)(2k+4)) in c2, -z / ((2k+4)(2k+5)) in c3.
      const double a = static_cast<double>(2 * k + 3);
      const double b = static_cast<double>(2 * k + 4);
      s2 = 1.0 - z * s2 / (a * b);
      s3 = 1.0 - z * s3 / (b * (b + 1.0));
    }
    c2 = s2 / 2.0;
    c3 = s3 / 6.0;
  } else if (z > 0.0) {
    const double y = std::sqrt(z);
    const double h = std::sin(0.5 * y);
    c2 = 2.0 * h * h / z;
    c3 = (y - std::sin(y)) / (z * y);
  } else {
    const double y = std::sqrt(-z);
    const double h = std::sinh(0.5 * y);
    c2 = 2.0 * h * h / -z;
    c3 = (std::sinh(y) - y) / (-z * y);
  }
}

PreparedOrbit prepareOrbit(const EclipticJ2000Elements& el) {
  PreparedOrbit o;
  o.perihelionTt = el.perihelionTt;
  o.q = el.q;
  o.e = el.e;
  if (!(finite(el.q) && finite(el.e) && finite(el.argPerihelionDeg) && finite(el.ascendingNodeDeg) &&
        finite(el.inclinationDeg) && finite(el.perihelionTt.jd1) && finite(el.perihelionTt.jd2))) {
    return o;
  }
  if (!(el.q > 0.0 && el.q <= 1e6 && el.e >= 0.0 && el.e <= 1e4)) return o;
  if (std::fabs(el.argPerihelionDeg) > 1e6 || std::fabs(el.ascendingNodeDeg) > 1e6 ||
      std::fabs(el.inclinationDeg) > 1e6) {
    return o;
  }

  const double w = el.argPerihelionDeg * ERFA_DD2R;
  const double node = el.ascendingNodeDeg * ERFA_DD2R;
  const double inc = el.inclinationDeg * ERFA_DD2R;
  const double cw = std::cos(w), sw = std::sin(w);
  const double cn = std::cos(node), sn = std::sin(node);
  const double ci = std::cos(inc), si = std::sin(inc);
  // P and Q on the ecliptic and mean equinox J2000.0.
  const double pe[3] = {cw * cn - sw * sn * ci, cw * sn + sw * cn * ci, sw * si};
  const double qe[3] = {-sw * cn - cw * sn * ci, -sw * sn + cw * cn * ci, cw * si};
  // Ecliptic to equator: a rotation about the x axis by -eps.
  const double eps = eraObl80(ERFA_DJ00, 0.0);
  const double ce = std::cos(eps), se = std::sin(eps);
  o.pJ2000Equatorial[0] = pe[0];
  o.pJ2000Equatorial[1] = ce * pe[1] - se * pe[2];
  o.pJ2000Equatorial[2] = se * pe[1] + ce * pe[2];
  o.qJ2000Equatorial[0] = qe[0];
  o.qJ2000Equatorial[1] = ce * qe[1] - se * qe[2];
  o.qJ2000Equatorial[2] = se * qe[1] + ce * qe[2];

  o.mu = kGaussianConstant * kGaussianConstant;
  o.beta = o.mu * (1.0 - el.e) / el.q;
  o.angularMomentum = std::sqrt(o.mu * el.q * (1.0 + el.e));
  o.meanMotionQ = kGaussianConstant / (el.q * std::sqrt(el.q));
  if (el.e < 1.0) {
    // n = sqrt(beta^3) / mu, P = 2 pi / n.
    o.periodDays = ERFA_D2PI * o.mu / (o.beta * std::sqrt(o.beta));
  }
  o.valid = true;
  return o;
}

double daysFromPerihelion(const PreparedOrbit& orbit, TwoPartJd tt) {
  return (tt.jd1 - orbit.perihelionTt.jd1) + (tt.jd2 - orbit.perihelionTt.jd2);
}

namespace {

// The Stumpff functions as `stumpff` has them, but the series' ratios of
// terms multiplied by their reciprocals: no chain of divisions, the last
// bits not quite those of `stumpff`.
constexpr auto kSeriesRatios = [] {
  std::array<std::array<double, 2>, 14> ratios{};
  for (int k = 0; k < 14; ++k) {
    const double a = static_cast<double>(2 * k + 3), b = static_cast<double>(2 * k + 4);
    ratios[static_cast<std::size_t>(k)] = {1.0 / (a * b), 1.0 / (b * (b + 1.0))};
  }
  return ratios;
}();

void quickStumpff(double z, double& c2, double& c3) {
  if (std::fabs(z) < 2.5) {
    double s2 = 0.0;
    double s3 = 0.0;
    for (int k = 13; k >= 0; --k) {
      const std::array<double, 2>& ratio = kSeriesRatios[static_cast<std::size_t>(k)];
      s2 = 1.0 - z * s2 * ratio[0];
      s3 = 1.0 - z * s3 * ratio[1];
    }
    c2 = s2 / 2.0;
    c3 = s3 / 6.0;
  } else {
    stumpff(z, c2, c3);
  }
}

// The state from the universal anomaly solved with the Stumpff functions
// of `functions`.
template <void (*functions)(double, double&, double&)>
std::optional<StateVector> stateAfterPerihelion(const PreparedOrbit& o, double dtDays, double& anomaly) {
  if (!o.valid || !finite(dtDays) || std::fabs(dtDays) > kMaxDaysFromPerihelion) return std::nullopt;

  double dt = dtDays;
  if (o.periodDays > 0.0 && std::fabs(dt) > 0.5 * o.periodDays && finite(o.periodDays)) {
    dt = std::remainder(dt, o.periodDays);  // exact: the position is periodic
  }
  // f(s) = q s + mu e s^3 c3(beta s^2) - dt is odd and increasing in s: solve
  // for |dt| and give s the sign of dt.
  const double target = std::fabs(dt);
  const double sign = dt < 0.0 ? -1.0 : 1.0;
  const double q = o.q, mu = o.mu, beta = o.beta, e = o.e;

  double lo = 0.0;
  double hi = target / q;  // since mu e s^3 c3 >= 0, f(s) >= q s - dt
  if (beta < 0.0) {
    // e sinh H - H = M with H = sqrt(-beta) s, M = sqrt(-beta)^3 / mu |dt|,
    // and e sinh H - H >= (e - 1) sinh H: H <= asinh(M / (e - 1)).
    const double rb = std::sqrt(-beta);
    hi = std::fmin(hi, std::asinh(rb * rb * rb / mu * target / (e - 1.0)) / rb * (1.0 + 1e-14));
  } else if (beta > 0.0) {
    // |dt| <= half a period: the eccentric anomaly E = sqrt(beta) s <= pi.
    hi = std::fmin(hi, ERFA_DPI / std::sqrt(beta) * (1.0 + 1e-14));
  }
  double s;
  if (finite(anomaly) && sign * anomaly >= lo && sign * anomaly <= hi) {
    s = sign * anomaly;
  } else {
    s = std::fmin(parabolicAnomaly(o, target), hi);
    if (beta < 0.0) {
      // Far along a hyperbola the parabola's anomaly is much too large:
      // e sinh H - H = M has H > asinh(M / e), with H = sqrt(-beta) s.
      const double rb = std::sqrt(-beta);
      const double m = rb * rb * rb / mu * target;
      s = std::fmin(s, std::asinh(m / e) / rb);
    }
    if (!(s >= lo && s <= hi)) s = 0.5 * (lo + hi);
  }

  double c2 = 0.5, c3 = 1.0 / 6.0;
  bool stumpffOfS = false;  // c2, c3 already belong to s
  if (target > 0.0) {
    constexpr double kOrder = 5.0;  // Laguerre's n, as Conway advises
    for (int iteration = 0; iteration < 100; ++iteration) {
      const double z = beta * s * s;
      functions(z, c2, c3);
      const double f = q * s + mu * e * s * s * s * c3 - target;
      if (f == 0.0) {
        stumpffOfS = true;
        break;
      }
      // NaN or infinite f (overflow far out on a hyperbola) counts as too large.
      if (f < 0.0) {
        lo = s;
      } else {
        hi = s;
      }
      const double f1 = q + mu * e * s * s * c2;    // r
      const double f2 = mu * e * s * (1.0 - z * c3);  // dr/ds
      double next;
      if (finite(f) && finite(f1) && finite(f2)) {
        const double disc = std::sqrt(std::fabs((kOrder - 1.0) * (kOrder - 1.0) * f1 * f1 -
                                                kOrder * (kOrder - 1.0) * f * f2));
        next = s - kOrder * f / (f1 + disc);
      } else {
        next = 0.5 * (lo + hi);
      }
      if (std::fabs(next - s) <= 4.0 * std::numeric_limits<double>::epsilon() * std::fabs(s)) {
        stumpffOfS = true;  // s is within 4 ulp: keep it, with its c2, c3
        break;
      }
      if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
      s = next;
      if (hi - lo <= 2.0 * std::numeric_limits<double>::epsilon() * hi) break;
    }
  } else {
    s = 0.0;
  }
  s *= sign;
  const double z = beta * s * s;
  if (!stumpffOfS) functions(z, c2, c3);  // even in s: the sign does not matter
  const double g1 = s * (1.0 - z * c3);
  const double g2 = s * s * c2;
  const double g0 = 1.0 - z * c2;
  const double r = q + mu * e * g2;
  // In the orbit plane, x toward perihelion, y along Q.
  const double x = q - mu * g2;
  const double y = o.angularMomentum * g1;
  const double vx = -mu * g1 / r;
  const double vy = o.angularMomentum * g0 / r;

  StateVector sv;
  for (int i = 0; i < 3; ++i) {
    sv.position[i] = x * o.pJ2000Equatorial[i] + y * o.qJ2000Equatorial[i];
    sv.velocity[i] = vx * o.pJ2000Equatorial[i] + vy * o.qJ2000Equatorial[i];
  }
  for (int i = 0; i < 3; ++i) {
    if (!finite(sv.position[i]) || !finite(sv.velocity[i])) return std::nullopt;
  }
  anomaly = s;
  return sv;
}

}  // namespace

std::optional<StateVector> heliocentricJ2000EquatorialAfterPerihelion(const PreparedOrbit& orbit, double dtDays,
                                                                      double& anomaly) {
  return stateAfterPerihelion<stumpff>(orbit, dtDays, anomaly);
}

std::optional<StateVector> quickHeliocentricJ2000EquatorialAfterPerihelion(const PreparedOrbit& orbit,
                                                                           double dtDays, double& anomaly) {
  return stateAfterPerihelion<quickStumpff>(orbit, dtDays, anomaly);
}

std::optional<StateVector> heliocentricJ2000Equatorial(const PreparedOrbit& orbit, TwoPartJd tt) {
  double anomaly = std::numeric_limits<double>::quiet_NaN();
  return heliocentricJ2000EquatorialAfterPerihelion(orbit, daysFromPerihelion(orbit, tt), anomaly);
}

}  // namespace cometpos::precise
