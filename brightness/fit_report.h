// What --fit writes: the report, the CSV row of each segment, and the CSV
// row of each record (--residuals).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "brightness/observation_fit.h"
#include "icq/icq_records.h"
#include "requests/fit_request.h"

namespace cometpos::brightness {

// What the report says of where the figures come from.
struct FitSources {
  std::string_view cometName;          // as the element file has it (shown printable)
  std::string_view observationsFile;   // the file's name as given
  std::string_view elementsFile;
  std::optional<double> fileH, fileN;  // the element file's law, when it has one
  bool perturbed = true;               // the motion: perturbed by the planets, or two-body
  FitRequest request;
};

// The text report: the sources, the rule, a line a segment (dates, used,
// rejected, excluded, H, n with their sigmas, rms), the file's law beside
// it, the perihelion of a split, the exclusions by rule, the observers'
// offsets, and the malformed lines with their numbers.
std::string fitReportText(const ObservationFit& fit, const icq::File& file, const FitSources& sources);

// The CSV: "segment,from_ut,to_ut,n_used,n_rejected,n_excluded,H,n,H_sigma,
// n_sigma,rms_mag", one row a segment (H and the rest empty when the
// segment has too few records for a fit); lines end in CR LF, as the
// program's other CSVs.
std::string fitCsv(const ObservationFit& fit);

// The CSV of --residuals: "line,date_ut,observer,method,mag,delta_au,r_au,
// reduced_mag,model_mag,residual_mag,status", one row a record of the
// comet in the file's order (cells empty where the record has no value).
std::string residualsCsv(const ObservationFit& fit, const icq::File& file);

// "H -0.77, n 3.34 from 1976 estimates of 17 observers, 1995-07-30 to
// 1999-08-28" for a segment, as the headers that print m1 name the law.
std::string fittedLawText(const FitSegment& segment, std::size_t observers);

}  // namespace cometpos::brightness
