// The law of a comet's total magnitude, m = H + 5 log10(delta) + 2.5 n
// log10(r), fitted to observers' estimates by least squares, with the
// outliers rejected and, when asked, an offset for each observer.
#pragma once

#include <cstddef>
#include <vector>

namespace cometpos::brightness {

// One estimate as the fit takes it.
struct LawPoint {
  double magnitude = 0.0;  // the observer's total magnitude
  double log10Delta = 0.0; // log10 of the distance from the Earth, AU
  double log10R = 0.0;     // log10 of the distance from the Sun, AU
  int observer = -1;       // the observer's index (>= 0), for the offsets; -1 for none
};

// The most rounds of fitting and rejecting.
inline constexpr int kMaxRejectionRounds = 20;

// The least observer's selected estimates that earn an offset.
inline constexpr std::size_t kLeastOffsetRecords = 5;

struct LawFit {
  bool solved = false;          // false: too few estimates, or a singular system
  double h = 0.0, n = 0.0;      // magnitudes; n dimensionless
  double hSigma = 0.0, nSigma = 0.0;  // from the covariance scaled by the residual variance
  double rmsMag = 0.0;          // root mean square of the used estimates' residuals
  std::size_t used = 0, rejected = 0;
  int rounds = 0;               // fits made
  std::vector<bool> usedFlags;      // one a point: used in the last fit (else rejected)
  std::vector<double> residuals;    // one a point: magnitude less the law (with its observer's offset)
  std::vector<double> offsets;      // one an observer index (0 for those without one)
  std::vector<bool> hasOffset;      // one an observer index
};

// The least-squares fit of H and n (and with `observerOffsets` an additive
// offset of each observer with at least kLeastOffsetRecords of the points,
// the offsets' unweighted mean over those observers zero), unweighted; then
// every point re-tested against the new fit: those whose |residual| exceeds
// 3 x 1.4826 x the median |residual| of the points used in that fit are
// rejected, the others used, and the fit made again, until no point changes
// (at most kMaxRejectionRounds fits). Solved by the normal equations
// (Cholesky) in double; the sigmas from the diagonal of their inverse times
// the residual variance (sum of squares over used - parameters), the rms
// over the used points. Against Householder QR in long double on the same
// points with distances of an independent integration, H and n agree within
// 2e-5 on the two samples of tests/data/observations (brightness_test).
LawFit fitLaw(const std::vector<LawPoint>& points, bool observerOffsets);

}  // namespace cometpos::brightness
