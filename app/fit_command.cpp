/*
 * Fits a brightness law to a comet's observations and hands the result on in three shapes: a pair
 * of magnitude parameters, a list of points for a graph, and the printed output with its optional
 * picture. The three paths take the designation from the comet's name, build the body with
 * nightBody and call fitObservations with both. Its records refer back to the observations by
 * index, so a fit has to be read together with the same File it was made from.
 */
#include <cmath>
#include <string>

#include "app/commands.h"
#include "brightness/fit_report.h"
#include "brightness/observation_fit.h"
#include "precise/file_elements.h"
#include "timescale/delta_t.h"

namespace cometpos {

std::optional<MagnitudeParameters> fittedMagnitude(const CometRecord& comet, const icq::File& observations,
                                                   FitMethods methods, const MotionSettings& motion,
                                                   std::optional<UtDays> from, std::optional<UtDays> to) {
  const std::optional<icq::CometDesignation> designation = icq::designationOfName(comet.name);
  if (!designation) return std::nullopt;
  FitRequest request;
  request.methods = methods;
  request.from = from;
  request.to = to;
  const brightness::ObservationFit fit =
      brightness::fitObservations(observations, *designation, nightBody(comet, motion), request);
  // Only the first segment's law is returned, and front() needs the list to hold at least one.
  const brightness::FitSegment& segment = fit.segments.front();
  // The negated comparisons also turn away NaN, which a plain "> 50.0" would let through; exactly
  // 50 still passes.
  if (!segment.law.solved || !(std::fabs(segment.law.h) <= 50.0) || !(std::fabs(segment.law.n) <= 50.0)) {
    return std::nullopt;
  }
  return MagnitudeParameters{static_cast<float>(segment.law.h), static_cast<float>(segment.law.n),
                             brightness::fittedLawText(segment, fit.observers)};
}

std::vector<GraphObservation> graphObservations(const CometRecord& comet, const icq::File& observations,
                                                       FitMethods methods, const MotionSettings& motion) {
  std::vector<GraphObservation> shown;
  const std::optional<icq::CometDesignation> designation = icq::designationOfName(comet.name);
  // A name that gives no designation yields an empty list, not an error.
  if (!designation) return shown;
  FitRequest request;
  request.methods = methods;
  const brightness::ObservationFit fit =
      brightness::fitObservations(observations, *designation, nightBody(comet, motion), request);
  for (const brightness::FittedRecord& fitted : fit.records) {
    const icq::Record& record = observations.records[fitted.index];
    using brightness::RecordStatus;
    // The magnitude is tested here because it is dereferenced below; records of other statuses are
    // left out.
    if (!record.magnitude || (fitted.status != RecordStatus::used && fitted.status != RecordStatus::rejected &&
                              fitted.status != RecordStatus::notSeen)) {
      continue;
    }
    shown.push_back({instantOf(record.date), *record.magnitude,
                     static_cast<long>(record.line), std::string(brightness::statusName(fitted.status))});
  }
  return shown;
}

bool writeFit(Channel& out, const FitCommand& command, const CometRecord& comet, std::string_view elementsFile,
              const icq::File& observations, std::string* picture) {
  if (picture) picture->clear();
  // Unlike the two functions above, a name without a designation does not end the call: the fit
  // runs with a default one.
  const icq::CometDesignation designation = icq::designationOfName(comet.name).value_or(icq::CometDesignation{});
  const sky::CometBody body = nightBody(comet, command.motion);
  const brightness::ObservationFit fit = brightness::fitObservations(observations, designation, body, command.fit);
  // The residuals win when both they and the CSV are asked for.
  if (command.residuals) {
    printString(out, brightness::residualsCsv(fit, observations));
  } else if (command.csv) {
    printString(out, brightness::fitCsv(fit));
  } else {
    brightness::FitSources sources{comet.name, command.observationsFile, elementsFile, std::nullopt, std::nullopt,
                                   sky::motionUsed(command.motion, precise::osculationEpochTt(comet)) ==
                                       sky::MotionUsed::perturbed,
                                   command.fit};
    // The file's law needs both numbers; with one missing, neither is passed on.
    if (comet.absoluteMagnitude && comet.slope) {
      sources.fileH = *comet.absoluteMagnitude;
      sources.fileN = *comet.slope;
    }
    printString(out, brightness::fitReportText(fit, observations, sources));
  }
  if (picture && !command.plotFile.empty()) {
    *picture = lightCurveSvg(fit, observations, comet, command.plotTime);
  }
  // The result tells of the output alone; the picture is filled in whether or not the flush
  // succeeds.
  return flushChannel(out);
}

}  // namespace cometpos
