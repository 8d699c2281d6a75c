// A comet's magnitude law fitted to the ICQ records of an observation
// file: the records of the comet chosen, selected by the rules below, their
// distances from the program's own motion of the comet, and the fit
// (law_fit.h) of one segment, or of two split at perihelion.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brightness/law_fit.h"
#include "icq/icq_records.h"
#include "requests/fit_request.h"
#include "sky/sky.h"

namespace cometpos::brightness {

// What became of a record of the comet: used or rejected by the fit, or
// excluded by a rule of the selection.
enum class RecordStatus {
  used,
  rejected,      // its |residual| beyond the limit of the last fit
  noMagnitude,   // columns 29-32 blank
  notSeen,       // '[' in column 28: not seen, an upper limit (drawn, never fitted)
  method,        // a method --methods leaves out
  duplicate,     // the same observer, time, method and magnitude as an earlier record
  outsideDates,  // before --fit-from or after --fit-to
  noPlace,       // the motion gives the comet no place at its time
  unfitted,      // its segment has too few records for a fit
};

// The word a status is written as: "used", "rejected", "no-magnitude",
// "not-seen", "method", "duplicate", "outside-dates", "no-place", "unfitted".
std::string_view statusName(RecordStatus status);

// A record of the comet with its distances and what became of it.
struct FittedRecord {
  std::size_t index = 0;  // in the file's records
  std::optional<double> deltaAu, rAu;  // geocentric distance (light time) and distance from the Sun; none: no place
  RecordStatus status = RecordStatus::used;
  int segment = -1;       // the segment it belongs to (by its date), -1 for none
  double modelMag = 0.0;  // the segment's law at its distances (with its observer's offset); when fitted
  double residualMag = 0.0;
};

struct FitSegment {
  std::string name;             // "all", "before-perihelion", "after-perihelion"
  UtDays from, to;              // its first and last selected record's dates
  LawFit law;
  std::size_t excluded = 0;     // records of its dates a selection rule excluded
  std::vector<std::string> offsetObservers;  // the observers of law.offsets, by index
};

struct ObservationFit {
  std::vector<FittedRecord> records;  // the comet's records, in the file's order
  std::vector<FitSegment> segments;
  std::optional<UtDays> perihelion;  // with the split: the time of least r in the records' span
  std::size_t otherComets = 0;             // records of other comets
  std::size_t observers = 0;               // distinct observers of the used records
};

// The distances of the comet at a UT date (days from 2000 January 1):
// geocentric, from cometAt at a geocentric frame (light time).
struct Distances {
  double deltaAu = 0.0, rAu = 0.0;
};
std::optional<Distances> distancesAt(const sky::CometBody& comet, sky::Viewpoint& view, UtDays at);

// The fit of the records of `file` that name `comet` (icq::namesComet),
// the comet moving as `body` does. Selection: a magnitude given, not '['
// (not seen), a method of request.methods, not a duplicate, within
// --fit-from and --fit-to, a place. With the split, the perihelion is the
// time of least r over the selected records' span (daily, refined to a
// minute), the records before it one segment and those from it the other.
ObservationFit fitObservations(const icq::File& file, const icq::CometDesignation& comet,
                               const sky::CometBody& body, const FitRequest& request);

// The number of selected records (as fitObservations selects them, a
// place not asked for) of the comet in [from, to]: the lists
// fit a comet only on enough of them.
std::size_t selectedCount(const icq::File& file, const icq::CometDesignation& comet, FitMethods methods,
                          UtDays from, UtDays to);

}  // namespace cometpos::brightness
