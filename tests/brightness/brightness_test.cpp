// The magnitude law fitted to the two samples of observers' estimates
// against a fit built another way: the same selection and rejection rules
// written again here, solved by Householder QR in long double, with the
// distances from the tests' own long-double integration (RKF 7(8),
// tests/perturbed/reference_motion.h), the Earth from eraEpv00 and UTC to
// TT by ERFA.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <erfa.h>
#include <gtest/gtest.h>

#include "brightness/fit_report.h"
#include "brightness/observation_fit.h"
#include "catalog/mpc_query.h"
#include "icq/icq_records.h"
#include "precise/file_elements.h"
#include "precise/orbit.h"
#include "sky/sky.h"
#include "tests/perturbed/reference_motion.h"
#include "tests/test_files.h"

namespace cometpos::brightness {
namespace {

struct Sample {
  const char* observations;
  const char* elements;
  const char* comet;
};
const Sample kHaleBopp{"hale-bopp-icq.txt", "hale-bopp-elements.txt", "Hale-Bopp"};
const Sample kNeowise{"neowise-cobs.txt", "neowise-elements.txt", "NEOWISE"};

std::string dataFile(const char* name) {
  return testing::readFile(std::string(COMETPOS_TEST_DATA) + "/observations/" + name);
}

// The search result is checked with EXPECT because gtest's ASSERT macros need a function returning
// void. A failed search is therefore reported, and the tests go on with whatever comet the search
// returned.
CometRecord cometOf(const Sample& sample) {
  const MpcSearch found = findMpcComet(dataFile(sample.elements), sample.comet);
  EXPECT_EQ(found.result, MpcSearch::Result::Found);
  return found.comet;
}

// A selected record as the reference takes it.
struct Estimate {
  double magnitude;
  double utDays;
  std::string observer;
  // These stay zero when selected() builds the record. expectFitsAgree fills them from the
  // reference motion, and must do so before referenceFit reads them.
  long double log10Delta = 0, log10R = 0;
};

// The selection written again: the comet's records with a magnitude, seen,
// of a visual method, the first of each observer, time, method and magnitude.
std::vector<Estimate> selected(const icq::File& file, const icq::CometDesignation& comet) {
  std::vector<Estimate> estimates;
  std::set<std::tuple<std::string, double, char, double>> seen;
  for (const icq::Record& record : file.records) {
    // The magnitude test has to come first, since the lines below dereference the optional.
    if (!icq::namesComet(record.comet, comet) || !record.magnitude || record.notSeen) continue;
    if (std::string("SBMIE").find(record.method) == std::string::npos) continue;
    // The key compares dates and magnitudes as exact doubles. The insert reports false for a key
    // already present, so the first record in file order is kept and later copies are dropped.
    if (!seen.insert({record.observer, record.date.days, record.method, *record.magnitude}).second) continue;
    estimates.push_back({*record.magnitude, record.date.days, record.observer});
  }
  return estimates;
}

// The distances at UT dates from the reference integration: UTC to TT by
// ERFA, the comet at t - tau (light time from the Earth's heliocentric
// position of eraEpv00), r from the Sun there.
struct ReferenceMotion {
  CometRecord comet;
  // Gives one pair (delta, r) in AU for each date, in the order of utDays, so callers can match
  // results to their records by index. The comet must have an epoch and a state there, as both
  // optionals are dereferenced.
  std::vector<std::pair<long double, long double>> at(const std::vector<double>& utDays) const {
    const precise::PreciseComet precise = precise::preciseComet(comet);
    const TwoPartJd epoch = *precise.epochTt;
    const precise::PreparedOrbit orbit = precise::prepareOrbit(precise.elements);
    const precise::StateVector start = *precise::heliocentricJ2000Equatorial(orbit, epoch);
    std::vector<double> times;
    std::vector<TwoPartJd> tt;
    for (const double days : utDays) {
      double tai1, tai2, tt1, tt2;
      // The days count from 2000 January 1, 0h, which is JD 2451544.5. Passing the two parts
      // separately keeps digits that one double near 2.45 million would lose, its step there being
      // about 40 microseconds.
      eraUtctai(2451544.5, days, &tai1, &tai2);
      eraTaitt(tai1, tai2, &tt1, &tt2);
      tt.push_back({tt1, tt2});
      // Days of TT from the epoch of the elements. The large parts are subtracted from each other
      // before the small ones are added, so the fraction of the day is not rounded away.
      times.push_back((tt1 - epoch.jd1) + (tt2 - epoch.jd2));
    }
    perturbed::PlanetTable planets;
    const auto states = perturbed::reference::statesAt(planets, perturbed::reference::referenceGm(),
                                                        epoch.jd1 + epoch.jd2, start, times, 1e-15L);
    std::vector<std::pair<long double, long double>> distances;
    for (std::size_t i = 0; i < states.size(); ++i) {
      double pvh[2][3], pvb[2][3];
      eraEpv00(tt[i].jd1, tt[i].jd2, pvh, pvb);
      long double tau = 0, delta = 0, r = 0;
      // The first round has tau = 0 and gives the geometric distance; each later round moves the
      // comet back by the light time of the round before. At 1 AU tau is about 0.0058 day, in
      // which a comet moving 0.02 AU a day covers about 0.0001 AU, so the corrections shrink
      // quickly and four rounds are ample.
      for (int round = 0; round < 4; ++round) {
        long double d2 = 0, r2 = 0;
        for (std::size_t c = 0; c < 3; ++c) {
          // Components 3 to 5 of the state are the velocity, so the comet is taken back along a
          // straight line over the light time. The Earth stays at its place at the time of
          // observation.
          const long double x = states[i][c] - tau * states[i][c + 3];
          d2 += (x - pvh[0][c]) * (x - pvh[0][c]);
          r2 += x * x;
        }
        delta = std::sqrt(d2);
        r = std::sqrt(r2);
        tau = delta / 173.1446326846693L;  // AU over the speed of light, AU/day
      }
      distances.push_back({delta, r});
    }
    return distances;
  }
};

// Least squares by Householder QR in long double: the solution of A x = b
// (A m x p, row-major).
std::vector<long double> householderSolve(std::vector<long double> a, std::vector<long double> b, std::size_t m,
                                          std::size_t p) {
  for (std::size_t k = 0; k < p; ++k) {
    long double norm = 0;
    for (std::size_t i = k; i < m; ++i) norm += a[i * p + k] * a[i * p + k];
    norm = std::sqrt(norm);
    // Alpha takes the sign opposite to the pivot, so that v[k] adds two magnitudes and nothing
    // cancels. For the column (3, 4) the norm is 5, alpha is -5 and v is (8, 4); the reflection
    // turns the column into (-5, 0).
    const long double alpha = a[k * p + k] > 0 ? -norm : norm;
    std::vector<long double> v(m, 0.0L);
    for (std::size_t i = k; i < m; ++i) v[i] = a[i * p + k];
    v[k] -= alpha;
    long double vv = 0;
    for (std::size_t i = k; i < m; ++i) vv += v[i] * v[i];
    // v vanishes when the column is already zero from row k down; going on would divide by zero.
    if (vv == 0) continue;
    for (std::size_t j = k; j < p; ++j) {
      long double dot = 0;
      for (std::size_t i = k; i < m; ++i) dot += v[i] * a[i * p + j];
      for (std::size_t i = k; i < m; ++i) a[i * p + j] -= 2 * dot / vv * v[i];
    }
    long double dot = 0;
    for (std::size_t i = k; i < m; ++i) dot += v[i] * b[i];
    for (std::size_t i = k; i < m; ++i) b[i] -= 2 * dot / vv * v[i];
  }
  std::vector<long double> x(p, 0.0L);
  // The index is unsigned, so it is tested before it is decremented: the body sees p - 1 down to 0
  // and the loop ends without testing for a negative value.
  for (std::size_t i = p; i-- > 0;) {
    long double sum = b[i];
    for (std::size_t j = i + 1; j < p; ++j) sum -= a[i * p + j] * x[j];
    x[i] = sum / a[i * p + i];
  }
  return x;
}

struct ReferenceLaw {
  long double h = 0, n = 0;
  std::size_t used = 0;
};

// The fit with rejection written again; the offsets, with `offsets`, as
// k - 1 parameters b_j of the offsets o = sum_j b_j (e_j - 1/k), whose
// mean is zero by construction.
ReferenceLaw referenceFit(const std::vector<Estimate>& estimates, bool offsets) {
  std::map<std::string, std::size_t> perObserver;
  // The counts are taken once, over all estimates given, before any rejection. The set of
  // observers with an offset, and so the number of columns, stays the same in every round.
  for (const Estimate& e : estimates) ++perObserver[e.observer];
  std::map<std::string, std::size_t> offsetIndex;
  if (offsets) {
    for (const auto& [observer, count] : perObserver) {
      // The size before the insertion becomes the index, so observers get 0, 1, 2 and so on in the
      // map's sorted order. Those with fewer than five estimates get no offset.
      if (count >= 5) offsetIndex.emplace(observer, offsetIndex.size());
    }
  }
  const std::size_t k = offsetIndex.size();
  // With a single observer the zero mean forces the offset to zero, so no column is added for it.
  const std::size_t p = 2 + (k > 1 ? k - 1 : 0);
  std::vector<bool> used(estimates.size(), true);
  ReferenceLaw law;
  for (int round = 1; round <= 20; ++round) {
    std::vector<long double> a, b;
    std::vector<std::vector<long double>> rows;
    // Rows are built for rejected estimates too, because their residuals are needed below to
    // decide whether they come back.
    for (const Estimate& e : estimates) {
      std::vector<long double> row(p, 0.0L);
      row[0] = 1;
      row[1] = 2.5L * e.log10R;
      const auto found = offsetIndex.find(e.observer);
      if (found != offsetIndex.end() && k > 1) {
        // With k = 3 the rows of the three observers are (2/3, -1/3), (-1/3, 2/3) and (-1/3,
        // -1/3). Each column sums to zero over the observers, which keeps the mean offset at zero.
        for (std::size_t j = 0; j + 1 < k; ++j) row[2 + j] = (found->second == j ? 1.0L : 0.0L) - 1.0L / k;
      }
      rows.push_back(row);
    }
    std::size_t m = 0;
    for (std::size_t i = 0; i < estimates.size(); ++i) {
      if (!used[i]) continue;
      a.insert(a.end(), rows[i].begin(), rows[i].end());
      // The coefficient of log10 delta is fixed at 5, so that term moves to the known side and
      // only h, n and the offsets are solved for.
      b.push_back(estimates[i].magnitude - 5 * estimates[i].log10Delta);
      ++m;
    }
    const std::vector<long double> x = householderSolve(a, b, m, p);
    law = {x[0], x[1], m};
    std::vector<long double> residuals, usedAbsolute;
    for (std::size_t i = 0; i < estimates.size(); ++i) {
      long double model = 5 * estimates[i].log10Delta;
      for (std::size_t j = 0; j < p; ++j) model += rows[i][j] * x[j];
      residuals.push_back(estimates[i].magnitude - model);
      // Only estimates used in this round's solution enter the median, while the limit below is
      // applied to all of them, so one rejected earlier can return.
      if (used[i]) usedAbsolute.push_back(std::fabs(residuals.back()));
    }
    std::sort(usedAbsolute.begin(), usedAbsolute.end());
    const std::size_t half = usedAbsolute.size() / 2;
    const long double median =
        usedAbsolute.size() % 2 ? usedAbsolute[half] : (usedAbsolute[half - 1] + usedAbsolute[half]) / 2;
    std::vector<bool> next(estimates.size());
    // For normal errors 1.4826 times the median absolute residual estimates the standard
    // deviation, so this is a limit of three sigma. A median of 0.2 mag gives a limit of about
    // 0.89 mag.
    for (std::size_t i = 0; i < estimates.size(); ++i) next[i] = std::fabs(residuals[i]) <= 3 * 1.4826L * median;
    // An unchanged selection means the law was fitted to the very records it accepts. The cap of
    // 20 rounds ends a selection that keeps alternating.
    if (next == used || round == 20) break;
    used = next;
  }
  return law;
}

// The reference's perihelion: the least r of daily dates over the span,
// refined by the parabola through it and its neighbours.
double referencePerihelion(const ReferenceMotion& motion, double first, double last) {
  std::vector<double> days;
  for (double t = first; t <= last; t += 1.0) days.push_back(t);
  const auto at = motion.at(days);
  std::size_t best = 0;
  for (std::size_t i = 1; i < at.size(); ++i) {
    if (at[i].second < at[best].second) best = i;
  }
  // A least distance at either end of the span has a neighbour on one side only, so no parabola
  // can be drawn and the daily date itself is returned.
  if (best == 0 || best + 1 == at.size()) return days[best];
  const long double r0 = at[best - 1].second, r1 = at[best].second, r2 = at[best + 1].second;
  // The vertex of the parabola, as an offset in days from the middle date because the dates are
  // one day apart. Distances 1.02, 1.00 and 1.01 give 0.5 * 0.01 / 0.03, about 0.17 day later.
  return days[best] + static_cast<double>(0.5L * (r0 - r2) / (r0 - 2 * r1 + r2));
}

enum class Kind { one, split, offsets };

// Runs the reference and the tested fit from the same files and compares them segment by segment.
// An ASSERT that fails here ends only this call, so the test still goes on to its next sample.
void expectFitsAgree(const Sample& sample, Kind kind) {
  const CometRecord comet = cometOf(sample);
  const icq::File file = icq::readRecords(dataFile(sample.observations));
  const icq::CometDesignation designation = *icq::designationOfName(comet.name);
  std::vector<Estimate> estimates = selected(file, designation);
  const ReferenceMotion motion{comet};
  std::vector<double> dates;
  for (const Estimate& e : estimates) dates.push_back(e.utDays);
  const auto distances = motion.at(dates);
  for (std::size_t i = 0; i < estimates.size(); ++i) {
    estimates[i].log10Delta = std::log10(distances[i].first);
    estimates[i].log10R = std::log10(distances[i].second);
  }
  std::vector<std::vector<Estimate>> segments = {estimates};
  if (kind == Kind::split) {
    const auto [first, last] = std::minmax_element(dates.begin(), dates.end());
    const double perihelion = referencePerihelion(motion, *first, *last);
    segments.assign(2, {});
    // The segment before perihelion comes first, to match the order of fit.segments; a record
    // exactly at perihelion goes to the second.
    for (const Estimate& e : estimates) segments[e.utDays >= perihelion ? 1 : 0].push_back(e);
  }
  FitRequest request;
  request.splitAtPerihelion = kind == Kind::split;
  request.observerOffsets = kind == Kind::offsets;
  // The fit gets the whole file, not the records chosen above, so its own selection, distances and
  // perihelion are compared as well.
  const ObservationFit fit =
      fitObservations(file, designation, sky::cometBody(precise::preciseComet(comet), {}), request);
  ASSERT_EQ(fit.segments.size(), segments.size());
  for (std::size_t s = 0; s < segments.size(); ++s) {
    const ReferenceLaw reference = referenceFit(segments[s], kind == Kind::offsets);
    SCOPED_TRACE(sample.comet + std::string(" ") + fit.segments[s].name);
    ASSERT_TRUE(fit.segments[s].law.solved);
    EXPECT_NEAR(fit.segments[s].law.h, static_cast<double>(reference.h), 0.02);
    EXPECT_NEAR(fit.segments[s].law.n, static_cast<double>(reference.n), 0.02);
    // The counts may differ by up to three, since a record very near the rejection limit or the
    // perihelion date can fall on the other side in the other computation.
    EXPECT_NEAR(static_cast<double>(fit.segments[s].law.used), static_cast<double>(reference.used), 3.0);
  }
}

TEST(BrightnessFitTest, OneLawAgreesWithTheReferenceOnBothSamples) {
  expectFitsAgree(kHaleBopp, Kind::one);
  expectFitsAgree(kNeowise, Kind::one);
}

TEST(BrightnessFitTest, TwoLawsSplitAtPerihelionAgreeWithTheReference) {
  expectFitsAgree(kHaleBopp, Kind::split);
  expectFitsAgree(kNeowise, Kind::split);
}

TEST(BrightnessFitTest, ObserversOffsetsAgreeWithTheReference) {
  expectFitsAgree(kHaleBopp, Kind::offsets);
  expectFitsAgree(kNeowise, Kind::offsets);
}

// Every record of the comet is used, rejected or excluded by a rule, in the
// report's counts, the segments' CSV and the residuals' rows alike.
TEST(BrightnessFitTest, EveryRecordIsUsedRejectedOrExcludedWithItsRule) {
  for (const auto& [sample, records] : {std::pair{kHaleBopp, 2240u}, std::pair{kNeowise, 203u}}) {
    SCOPED_TRACE(sample.comet);
    const CometRecord comet = cometOf(sample);
    const icq::File file = icq::readRecords(dataFile(sample.observations));
    EXPECT_EQ(file.records.size(), records);
    EXPECT_EQ(file.malformed, 0u);
    FitRequest request;
    request.splitAtPerihelion = true;
    request.from = file.records.front().date + 10.0;  // a few records outside the dates
    const ObservationFit fit = fitObservations(file, *icq::designationOfName(comet.name),
                                               sky::cometBody(precise::preciseComet(comet), {}), request);
    ASSERT_EQ(fit.records.size(), records);
    std::map<std::string, std::size_t> byStatus;
    // Counting by name lets the lookups below read zero for a status that did not occur. They add
    // that name to the map, but each name looked up is also in the list of allowed ones.
    for (const FittedRecord& record : fit.records) ++byStatus[std::string(statusName(record.status))];
    std::size_t used = 0, rejected = 0, excluded = 0;
    for (const FitSegment& segment : fit.segments) {
      used += segment.law.used;
      rejected += segment.law.rejected;
      excluded += segment.excluded;
    }
    EXPECT_EQ(used, byStatus["used"]);
    EXPECT_EQ(rejected, byStatus["rejected"]);
    // The sum matches only if each excluded record is counted in exactly one segment, even one
    // left out for its date.
    EXPECT_EQ(used + rejected + excluded, records);
    EXPECT_GT(byStatus["outside-dates"], 0u);
    EXPECT_GT(byStatus["method"], 0u);
    EXPECT_GT(byStatus["duplicate"], 0u);
    for (const auto& [status, count] : byStatus) {
      EXPECT_TRUE(status == "used" || status == "rejected" || status == "no-magnitude" || status == "not-seen" ||
                  status == "method" || status == "duplicate" || status == "outside-dates")
          << status;
    }
    const std::string csv = fitCsv(fit);
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
              "segment,from_ut,to_ut,n_used,n_rejected,n_excluded,H,n,H_sigma,n_sigma,rms_mag");
    // Three line ends: the header and one row for each side of perihelion, the last row ended too.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3);
    const std::string rows = residualsCsv(fit, file);
    EXPECT_EQ(rows.substr(0, rows.find("\r\n")),
              "line,date_ut,observer,method,mag,delta_au,r_au,reduced_mag,model_mag,residual_mag,status");
    // One row for each record, excluded ones included, plus the header.
    EXPECT_EQ(static_cast<std::size_t>(std::count(rows.begin(), rows.end(), '\n')), records + 1);
  }
}

}  // namespace
}  // namespace cometpos::brightness
