/*
 * Takes the records of one comet from an observations file to a fitted law for each segment.
 * Selection rules give each record a status, the comet's distances are computed for its date, and
 * the records still marked used are split into segments and passed to fitLaw. The results are then
 * written back on the records, where used can become rejected or unfitted. The order of the steps
 * matters: duplicates depend on the file's order, the perihelion search needs the span of the
 * selected dates, and the logarithms need the distances.
 */
#include "brightness/observation_fit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "numerics/golden_section.h"
#include "timescale/delta_t.h"

namespace cometpos::brightness {

// The words go into the residuals CSV and the report's exclusions as they stand, so changing one
// changes both outputs.
std::string_view statusName(RecordStatus status) {
  switch (status) {
    case RecordStatus::used: return "used";
    case RecordStatus::rejected: return "rejected";
    case RecordStatus::noMagnitude: return "no-magnitude";
    case RecordStatus::notSeen: return "not-seen";
    case RecordStatus::method: return "method";
    case RecordStatus::duplicate: return "duplicate";
    case RecordStatus::outsideDates: return "outside-dates";
    case RecordStatus::noPlace: return "no-place";
    case RecordStatus::unfitted: return "unfitted";
  }
  return "used";
}

std::optional<Distances> distancesAt(const sky::CometBody& comet, sky::Viewpoint& view, UtDays at) {
  const sky::SkyFrame frame = sky::skyFrameAt(view, instantOf(at));
  const std::optional<sky::CometPlace> place = sky::cometAt(frame, comet);
  // Both distances must be above zero because their logarithms are taken later; the negated form
  // turns NaN away too.
  if (!place || !(place->place.deltaAu > 0.0) || !(place->place.rAu > 0.0)) return std::nullopt;
  return Distances{place->place.deltaAu, place->place.rAu};
}

namespace {

bool methodChosen(char method, FitMethods methods) {
  switch (methods) {
    case FitMethods::visual: return icq::isVisualMethod(method);
    case FitMethods::ccd: return icq::isCcdMethod(method);
    case FitMethods::all: return true;
  }
  return false;
}

// The status a selection rule gives a record before its place is known, or
// `used` when it passes them all. `seen` holds the earlier selected
// records' observer, time, method and magnitude.
using Repeat = std::tuple<std::string, double, char, double>;
// The first rule that fails names the status, so a record without a magnitude that is also outside
// the dates counts as no-magnitude. Call it in the file's order with one set for the whole pass:
// the first of several equal records is the one kept.
RecordStatus selectionStatus(const icq::Record& record, FitMethods methods, std::optional<UtDays> from,
                             std::optional<UtDays> to, std::set<Repeat>& seen) {
  // Must come before the duplicate test, which reads the magnitude.
  if (!record.magnitude) return RecordStatus::noMagnitude;
  if (record.notSeen) return RecordStatus::notSeen;
  if (!methodChosen(record.method, methods)) return RecordStatus::method;
  // The insertion is the test: it fails when an equal entry is there. It comes before the dates
  // are checked, so the repeat of a record outside the dates is called a duplicate.
  if (!seen.emplace(record.observer, record.date.days, record.method, *record.magnitude).second) {
    return RecordStatus::duplicate;
  }
  // Both limits belong to the range.
  if ((from && record.date < *from) || (to && record.date > *to)) return RecordStatus::outsideDates;
  return RecordStatus::used;
}

// The most samples of r the search of a perihelion takes before refining.
constexpr double kMostPerihelionSamples = 4000.0;

// The time of least r in [first, last] (UT days): samples a day apart (or
// kMostPerihelionSamples over a longer span), then a golden-section search
// around the least of them, to 1e-4 day.
double perihelionIn(const sky::CometBody& body, sky::Viewpoint& view, double first, double last) {
  const auto r = [&](double t) {
    const std::optional<Distances> at = distancesAt(body, view, UtDays(t));
    // A time without a place counts as infinitely far, so it cannot become the least sample.
    return at ? at->rAu : HUGE_VAL;
  };
  // A span of 300 days is sampled daily, one of 8000 days every 2 days.
  const double step = std::max(1.0, (last - first) / kMostPerihelionSamples);
  double best = first, bestR = r(first);
  // Goes on while the previous sample lies before the end, and the min puts the final one on the
  // end itself: from 0 to 2.5 the samples are 0, 1, 2 and 2.5. When first equals last the loop
  // does not run.
  for (double k = 1.0; first + (k - 1.0) * step < last; k += 1.0) {
    const double sample = std::min(first + k * step, last), value = r(sample);
    if (value < bestR) best = sample, bestR = value;
  }
  // The bracket is one step to each side of the best sample, cut to the span. If r only rises or
  // falls over the span, the result lies close to the end where it is least.
  const numerics::GoldenSearch least = numerics::goldenSectionMinimum(
      r, std::max(first, best - step), std::min(last, best + step), 1e-4, false);
  return (least.a + least.b) / 2.0;
}

}  // namespace

// Counts by the selection rules alone, without computing a place, so fitObservations may use
// fewer: it also drops records with no place and rejects outliers.
std::size_t selectedCount(const icq::File& file, const icq::CometDesignation& comet, FitMethods methods,
                          UtDays from, UtDays to) {
  std::set<Repeat> seen;
  std::size_t count = 0;
  for (const icq::Record& record : file.records) {
    if (!icq::namesComet(record.comet, comet)) continue;
    if (selectionStatus(record, methods, from, to, seen) == RecordStatus::used) ++count;
  }
  return count;
}

// Keeps a FittedRecord for each record of the comet, excluded ones included, in the file's order.
// The other comets' records are only counted.
ObservationFit fitObservations(const icq::File& file, const icq::CometDesignation& comet,
                               const sky::CometBody& body, const FitRequest& request) {
  ObservationFit result;
  sky::Viewpoint view = sky::geocentricViewpoint();
  std::set<Repeat> seen;
  for (std::size_t i = 0; i < file.records.size(); ++i) {
    const icq::Record& record = file.records[i];
    if (!icq::namesComet(record.comet, comet)) {
      ++result.otherComets;
      continue;
    }
    FittedRecord fitted;
    fitted.index = i;
    fitted.status = selectionStatus(record, request.methods, request.from, request.to, seen);
    result.records.push_back(std::move(fitted));
  }
  // The distances in the order of the dates, so that the Earth's evaluator
  // interpolates between records close in time (precise/earth.h).
  std::vector<FittedRecord*> byDate;
  // These pointers are taken once the vector is complete; adding a record after this would
  // invalidate them. Sorting the pointers leaves the records in the file's order.
  for (FittedRecord& fitted : result.records) byDate.push_back(&fitted);
  std::stable_sort(byDate.begin(), byDate.end(), [&file](const FittedRecord* a, const FittedRecord* b) {
    return file.records[a->index].date < file.records[b->index].date;
  });
  // Excluded records get distances as well, and one without a place keeps its first reason for
  // exclusion. After this loop, used means that both distances are present.
  for (FittedRecord* fitted : byDate) {
    if (const std::optional<Distances> at = distancesAt(body, view, file.records[fitted->index].date)) {
      fitted->deltaAu = at->deltaAu;
      fitted->rAu = at->rAu;
    } else if (fitted->status == RecordStatus::used) {
      fitted->status = RecordStatus::noPlace;
    }
  }
  // The selected records' span, and the segments.
  UtDays first(HUGE_VAL), last(-HUGE_VAL);
  for (const FittedRecord& fitted : result.records) {
    if (fitted.status != RecordStatus::used) continue;
    first = std::min(first, file.records[fitted.index].date);
    last = std::max(last, file.records[fitted.index].date);
  }
  if (request.splitAtPerihelion) {
    result.segments.resize(2);
    result.segments[0].name = "before-perihelion";
    result.segments[1].name = "after-perihelion";
    if (first <= last) result.perihelion = UtDays(perihelionIn(body, view, first.days, last.days));
  } else {
    result.segments.resize(1);
    result.segments[0].name = "all";
  }
  // Excluded records are placed too, so that each segment can count its own. A record exactly at
  // perihelion goes to the second segment; without a perihelion they all go to the first.
  for (FittedRecord& fitted : result.records) {
    const UtDays date = file.records[fitted.index].date;
    fitted.segment = result.perihelion && date >= *result.perihelion ? 1 : 0;
  }
  std::set<std::string> usedObservers;
  // Each segment is fitted by itself, with its own observer numbers starting at 0, so one observer
  // can have different offsets before and after perihelion.
  for (std::size_t s = 0; s < result.segments.size(); ++s) {
    FitSegment& segment = result.segments[s];
    std::vector<LawPoint> points;
    std::vector<FittedRecord*> members;
    std::map<std::string, int> observerIndex;
    segment.from = UtDays(HUGE_VAL);
    segment.to = UtDays(-HUGE_VAL);
    for (FittedRecord& fitted : result.records) {
      if (fitted.segment != static_cast<int>(s)) continue;
      if (fitted.status != RecordStatus::used) {
        ++segment.excluded;
        continue;
      }
      const icq::Record& record = file.records[fitted.index];
      // The size is read before the insertion, so new observers get 0, 1, 2 and so on, while a
      // known one keeps its number. The names are appended in the same order, which ties
      // offsetObservers to the law's offsets.
      const auto [entry, added] = observerIndex.emplace(record.observer, static_cast<int>(observerIndex.size()));
      if (added) segment.offsetObservers.push_back(record.observer);
      points.push_back({*record.magnitude, std::log10(*fitted.deltaAu), std::log10(*fitted.rAu), entry->second});
      // Kept in step with the points, so that position p in the law's flags and residuals leads
      // back to its record.
      members.push_back(&fitted);
      segment.from = std::min(segment.from, record.date);
      segment.to = std::max(segment.to, record.date);
    }
    segment.law = fitLaw(points, request.observerOffsets);
    for (std::size_t p = 0; p < members.size(); ++p) {
      FittedRecord& fitted = *members[p];
      if (!segment.law.solved) {
        fitted.status = RecordStatus::unfitted;
        continue;
      }
      fitted.residualMag = segment.law.residuals[p];
      // The residual is observed less model, so magnitude 8.3 with residual 0.2 gives a model of
      // 8.1, the observer's offset included.
      fitted.modelMag = points[p].magnitude - fitted.residualMag;
      fitted.status = segment.law.usedFlags[p] ? RecordStatus::used : RecordStatus::rejected;
      // One set serves all the segments: an observer used in both counts once, and one whose
      // estimates were all rejected does not count.
      if (fitted.status == RecordStatus::used) usedObservers.insert(file.records[fitted.index].observer);
    }
  }
  result.observers = usedObservers.size();
  return result;
}

}  // namespace cometpos::brightness
