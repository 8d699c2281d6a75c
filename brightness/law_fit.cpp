/*
 * Fits the magnitude law by repeated linear least squares. Each round, fitLaw sums the normal
 * equations over the points still in use, factors and solves them, and takes residuals for all the
 * points, rejected ones included. Those residuals set a limit that decides which points the next
 * round uses, so a rejected point can come back. The layout of the parameters, H, n and then the
 * free offsets, is fixed before the first round and shared by the rows, the solution and the
 * sigmas. The Cholesky helpers work in order: the factor must succeed before anything is solved
 * with it.
 */
#include "brightness/law_fit.h"

#include <algorithm>
#include <cmath>

namespace cometpos::brightness {

namespace {

// The model's columns for a point: 1 for H, 2.5 log10 r for n, then one a
// free offset (observers 0..k-2 of those with offsets; the last one's
// offset is minus the sum of the others, so that their mean is zero).
void designRow(const LawPoint& point, const std::vector<int>& offsetColumn, int lastOffsetObserver,
               std::size_t parameters, std::vector<double>& row) {
  // With offsets for observers 0, 2 and 5 there are four parameters: observer 0 has column 2,
  // observer 2 has column 3, and a point of observer 5 gets -1 in both. A point whose observer has
  // no offset keeps zeros there and bears on H and n alone.
  row.assign(parameters, 0.0);
  row[0] = 1.0;
  row[1] = 2.5 * point.log10R;
  if (point.observer < 0) return;
  const auto observer = static_cast<std::size_t>(point.observer);
  if (observer < offsetColumn.size() && offsetColumn[observer] >= 0) {
    row[static_cast<std::size_t>(offsetColumn[observer])] = 1.0;
  } else if (point.observer == lastOffsetObserver) {
    for (std::size_t column = 2; column < parameters; ++column) row[column] = -1.0;
  }
}

// Solves L L^T x = b in place (`vector` holds b, then x) with the factor
// L of choleskyFactor (row-major, size x size, lower triangle).
void choleskySubstitute(const std::vector<double>& factor, std::size_t size, std::vector<double>& vector) {
  // Forward pass for L y = b; each step uses the entries already solved above it.
  for (std::size_t i = 0; i < size; ++i) {
    double value = vector[i];
    for (std::size_t k = 0; k < i; ++k) value -= factor[i * size + k] * vector[k];
    vector[i] = value / factor[i * size + i];
  }
  // Backward pass for L^T x = y, reading the lower triangle with its indices swapped. The
  // condition tests and then decrements, which lets an unsigned index count down through 0.
  for (std::size_t i = size; i-- > 0;) {
    double value = vector[i];
    for (std::size_t k = i + 1; k < size; ++k) value -= factor[k * size + i] * vector[k];
    vector[i] = value / factor[i * size + i];
  }
}

// The Cholesky factor L of the symmetric positive-definite `matrix`
// (row-major, size x size) in its lower triangle, in place; false when it
// is not positive definite.
bool choleskyFactor(std::vector<double>& matrix, std::size_t size) {
  // Works column by column, as each entry needs the finished columns to its left. For rows (4, 2)
  // and (2, 5) the factor is 2, then 1 and 2. The upper triangle keeps its old values, so readers
  // of the factor must not use it.
  for (std::size_t j = 0; j < size; ++j) {
    double diagonal = matrix[j * size + j];
    for (std::size_t k = 0; k < j; ++k) diagonal -= matrix[j * size + k] * matrix[j * size + k];
    // Written as a negation so that NaN fails as well. Points all at one r make the columns of H
    // and n proportional, which brings this value to zero but for rounding.
    if (!(diagonal > 0.0)) return false;
    const double root = std::sqrt(diagonal);
    matrix[j * size + j] = root;
    for (std::size_t i = j + 1; i < size; ++i) {
      double value = matrix[i * size + j];
      for (std::size_t k = 0; k < j; ++k) value -= matrix[i * size + k] * matrix[j * size + k];
      matrix[i * size + j] = value / root;
    }
  }
  return true;
}

// The diagonal element `index` of the inverse of the factored matrix.
double inverseDiagonal(const std::vector<double>& factor, std::size_t size, std::size_t index) {
  // Solving for a unit vector gives one column of the inverse. For rows (4, 2) and (2, 5), index 0
  // gives 5/16 = 0.3125.
  std::vector<double> unit(size, 0.0);
  unit[index] = 1.0;
  choleskySubstitute(factor, size, unit);
  return unit[index];
}

// Takes a copy because nth_element reorders it. For 4, 1, 3, 2 the upper middle is 3, the largest
// of the part before it is 2, and the median is 2.5.
double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  const std::size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle), values.end());
  const double upper = values[middle];
  if (values.size() % 2 == 1) return upper;
  const double lower = *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle));
  return (lower + upper) / 2.0;
}

// A fit that could not be made: its points as they stood, no law.
LawFit unsolved(LawFit fit) {
  // An earlier round may already have stored a law, so its flag, figures and counts are cleared.
  // The vectors keep their sizes, one entry a point or an observer.
  fit.solved = false;
  fit.h = fit.n = fit.hSigma = fit.nSigma = fit.rmsMag = 0.0;
  fit.used = fit.rejected = 0;
  return fit;
}

}  // namespace

// An empty or too short list is no error: it returns an unsolved fit whose flags and residuals
// still match the points one to one.
LawFit fitLaw(const std::vector<LawPoint>& points, bool observerOffsets) {
  LawFit fit;
  const std::size_t count = points.size();
  fit.usedFlags.assign(count, true);
  fit.residuals.assign(count, 0.0);
  // The observers with offsets, counted on all the points (before rejection).
  int observers = 0;
  // An observer of -1 adds nothing here, and the count stays 0 when no point names one.
  for (const LawPoint& point : points) observers = std::max(observers, point.observer + 1);
  const auto observerCount = static_cast<std::size_t>(observers);
  fit.offsets.assign(observerCount, 0.0);
  fit.hasOffset.assign(observerCount, false);
  std::vector<int> offsetColumn(observerCount, -1);
  int lastOffsetObserver = -1;
  std::size_t parameters = 2;
  if (observerOffsets) {
    std::vector<std::size_t> perObserver(observerCount, 0);
    for (const LawPoint& point : points) {
      if (point.observer >= 0) ++perObserver[static_cast<std::size_t>(point.observer)];
    }
    for (std::size_t observer = 0; observer < observerCount; ++observer) {
      if (perObserver[observer] < kLeastOffsetRecords) continue;
      fit.hasOffset[observer] = true;
      // An observer gets a column only once a later one qualifies, so the last is left without.
      // With a single qualifying observer there is no extra column and the offset comes out as
      // zero.
      if (lastOffsetObserver >= 0) offsetColumn[static_cast<std::size_t>(lastOffsetObserver)] = static_cast<int>(parameters++);
      lastOffsetObserver = static_cast<int>(observer);
    }
  }
  std::vector<double> row, normal, rightSide;
  std::vector<double> solution;
  for (fit.rounds = 1; fit.rounds <= kMaxRejectionRounds; ++fit.rounds) {
    normal.assign(parameters * parameters, 0.0);
    rightSide.assign(parameters, 0.0);
    std::size_t used = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (!fit.usedFlags[i]) continue;
      ++used;
      designRow(points[i], offsetColumn, lastOffsetObserver, parameters, row);
      // The 5 log10(delta) term has a fixed coefficient, so it moves to the observed side and only
      // the unknown terms stay in the row.
      const double observed = points[i].magnitude - 5.0 * points[i].log10Delta;
      for (std::size_t a = 0; a < parameters; ++a) {
        if (row[a] == 0.0) continue;
        rightSide[a] += row[a] * observed;
        for (std::size_t b = 0; b < parameters; ++b) normal[a * parameters + b] += row[a] * row[b];
      }
    }
    // Keeps the divisor of the variance at 1 or more; without offsets at least 3 points are
    // needed. The counts are unsigned, so a smaller number would wrap.
    if (used <= parameters) return unsolved(std::move(fit));
    std::vector<double> factor = normal;
    if (!choleskyFactor(factor, parameters)) return unsolved(std::move(fit));
    solution = rightSide;
    choleskySubstitute(factor, parameters, solution);
    double sumSquares = 0.0;
    std::vector<double> usedAbsolute;
    usedAbsolute.reserve(used);
    // Rejected points get residuals against the new law too, but only the used ones enter the sum
    // and the median.
    for (std::size_t i = 0; i < count; ++i) {
      designRow(points[i], offsetColumn, lastOffsetObserver, parameters, row);
      double model = 5.0 * points[i].log10Delta;
      for (std::size_t a = 0; a < parameters; ++a) model += row[a] * solution[a];
      fit.residuals[i] = points[i].magnitude - model;
      if (fit.usedFlags[i]) {
        sumSquares += fit.residuals[i] * fit.residuals[i];
        usedAbsolute.push_back(std::fabs(fit.residuals[i]));
      }
    }
    const double variance = sumSquares / static_cast<double>(used - parameters);
    fit.solved = true;
    fit.h = solution[0];
    fit.n = solution[1];
    fit.hSigma = std::sqrt(variance * inverseDiagonal(factor, parameters, 0));
    fit.nSigma = std::sqrt(variance * inverseDiagonal(factor, parameters, 1));
    fit.rmsMag = std::sqrt(sumSquares / static_cast<double>(used));
    fit.used = used;
    fit.rejected = count - used;
    if (observerOffsets) {
      double sum = 0.0;
      for (std::size_t observer = 0; observer < observerCount; ++observer) {
        if (offsetColumn[observer] < 0) continue;
        fit.offsets[observer] = solution[static_cast<std::size_t>(offsetColumn[observer])];
        sum += fit.offsets[observer];
      }
      // Restores the offset that has no column, from the rule that the offsets sum to zero.
      if (lastOffsetObserver >= 0) fit.offsets[static_cast<std::size_t>(lastOffsetObserver)] = -sum;
    }
    // The factor 1.4826 scales a median absolute residual to the standard deviation of normal
    // errors. A median of 0.10 gives a limit of about 0.445 magnitudes.
    const double limit = 3.0 * 1.4826 * median(std::move(usedAbsolute));
    bool changed = false;
    for (std::size_t i = 0; i < count; ++i) {
      // The limit itself is kept, so points that fit exactly, with a median of 0, are not all
      // thrown out.
      const bool keep = std::fabs(fit.residuals[i]) <= limit;
      // The last allowed round changes no flag, so the flags returned belong to the same fit as H,
      // n and the residuals.
      if (keep != fit.usedFlags[i] && fit.rounds < kMaxRejectionRounds) {
        fit.usedFlags[i] = keep;
        changed = true;
      }
    }
    if (!changed) break;
  }
  fit.rounds = std::min(fit.rounds, kMaxRejectionRounds);
  return fit;
}

}  // namespace cometpos::brightness
