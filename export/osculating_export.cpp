/*
 * Builds the export record of one comet in two stages. The record is first filled from the line's
 * own elements; the choice of motion then decides whether it goes out unchanged or with elements
 * and epoch overwritten from the integrated state. Each refusal returns early with a reason and no
 * comet.
 */
#include "export/osculating_export.h"

#include "osculating/osculating_elements.h"
#include "precise/file_elements.h"
#include "sky/sky.h"

namespace cometpos {

ExportedElements exportedElements(const CometRecord& line, std::string_view packed, TwoPartJd epochTt,
                                  const MotionSettings& motion,
                                  const std::shared_ptr<perturbed::PlanetTable>& planets, std::size_t segmentLimit) {
  const precise::PreciseComet source = precise::preciseComet(line);
  ExportedComet comet{std::string(packed), line.name, line.reference, source.absoluteMagnitude, source.slope,
                      source.elements, source.epochTt, {}};
  ExportedElements result;
  // The perturbed case sets nothing because result.motion already starts as osculating, the value
  // tested below.
  switch (sky::motionUsed(motion, source.epochTt)) {
    case sky::MotionUsed::twoBody: result.motion = ExportedMotion::twoBody; break;
    case sky::MotionUsed::twoBodyNoEpoch: result.motion = ExportedMotion::noEpoch; break;
    case sky::MotionUsed::twoBodyEpochBeyond: result.motion = ExportedMotion::epochBeyond; break;
    case sky::MotionUsed::perturbed: break;
  }
  // Checked before the two-body return, so unusable elements are refused there too.
  const precise::PreparedOrbit orbit = precise::prepareOrbit(source.elements);
  if (!orbit.valid) {
    result.why = "its elements are no orbit";
    return result;
  }
  if (result.motion != ExportedMotion::osculating) {
    result.comet = std::move(comet);
    return result;
  }
  sky::CometMotion moving = sky::cometMotion(orbit, source.epochTt, motion, planets);
  // Must precede cometStateAt, which does the integrating.
  if (moving.perturbed && segmentLimit > 0) moving.perturbed->motion.segmentLimit = segmentLimit;
  const std::optional<precise::StateVector> state = sky::cometStateAt(moving, epochTt);
  std::optional<precise::EclipticJ2000Elements> elements;
  if (state) elements = osculating::osculatingElements(osculating::eclipticOfEquatorialJ2000(*state), epochTt);
  if (!elements) {
    // Without a perturbed motion there is no fault to quote, and the message ends at "epoch".
    const std::string reason = moving.perturbed ? moving.perturbed->fault : std::string();
    result.why = "no state at the epoch" + (reason.empty() ? std::string() : ": " + reason);
    return result;
  }
  // Exact comparison: 1.0 becoming 1.00002 sets the flag, 0.99999 becoming 1.00002 does not.
  result.parabolaLeft = source.elements.e == 1.0 && elements->e != 1.0;
  comet.elements = *elements;
  comet.epochTt = epochTt;
  result.comet = std::move(comet);
  return result;
}

}  // namespace cometpos
