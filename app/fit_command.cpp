#include <string>

#include "app/commands.h"
#include "brightness/fit_report.h"
#include "brightness/observation_fit.h"
#include "precise/file_elements.h"

namespace cometpos {

bool writeFit(Channel& out, const FitCommand& command, const CometRecord& comet, std::string_view elementsFile,
              const icq::File& observations, std::string* picture) {
  if (picture) picture->clear();
  const icq::CometDesignation designation = icq::designationOfName(comet.name).value_or(icq::CometDesignation{});
  const sky::CometBody body = nightBody(comet, command.motion);
  const brightness::ObservationFit fit = brightness::fitObservations(observations, designation, body, command.fit);
  if (command.residuals) {
    printString(out, brightness::residualsCsv(fit, observations));
  } else if (command.csv) {
    printString(out, brightness::fitCsv(fit));
  } else {
    brightness::FitSources sources{comet.name, command.observationsFile, elementsFile, std::nullopt, std::nullopt,
                                   sky::motionUsed(command.motion, precise::osculationEpochTt(comet)) ==
                                       sky::MotionUsed::perturbed,
                                   command.fit};
    if (comet.absoluteMagnitude && comet.slope) {
      sources.fileH = *comet.absoluteMagnitude;
      sources.fileN = *comet.slope;
    }
    printString(out, brightness::fitReportText(fit, observations, sources));
  }
  if (picture && !command.plotFile.empty()) {
    *picture = lightCurveSvg(fit, observations, comet, command.plotTime);
  }
  return flushChannel(out);
}

}  // namespace cometpos
