// The elements a comet of the element file is exported with: osculating at
// the export's epoch, from the comet's motion integrated under the planets
// from its elements' epoch; or, in two-body motion, the line's own.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/mpc_line.h"
#include "export/export_formats.h"
#include "perturbed/planets.h"
#include "requests/motion_settings.h"
#include "timescale/instant.h"

namespace cometpos {

// What the exported elements are.
enum class ExportedMotion {
  osculating,  // osculating at the export's epoch, from the integrated motion
  twoBody,     // the line's elements, as asked (--two-body)
  noEpoch,     // the line's elements: it gives no epoch to integrate from
  epochBeyond, // the line's elements: its epoch lies outside the planets' years 1000-3000
};

struct ExportedElements {
  std::optional<ExportedComet> comet;  // none: the comet cannot be exported, `why` says why
  ExportedMotion motion = ExportedMotion::osculating;
  std::string why;
  bool parabolaLeft = false;  // the line's e is 1, the osculating e is not: no integrated orbit stays a parabola
};

// The comet of the line (its packed designation from its first columns)
// with elements osculating at 0h TT of `epochTt`: its heliocentric state
// there (sky::cometStateAt of its motion as `motion` asks, started from the
// line's elements at their epoch) turned to the ecliptic and equinox
// J2000.0 and to elements (osculating/osculating_elements.h). In two-body
// motion (asked, or the line gives no epoch the planets cover) the line's
// elements and epoch unchanged. `planets` is the run's table; with
// `segmentLimit` (0: the integration's own) each integration keeps at most
// that many segments (perturbed/motion.h). No comet where the motion gives
// no state at the epoch (a path into the Sun or a planet, an orbit of days).
ExportedElements exportedElements(const CometRecord& line, std::string_view packed, TwoPartJd epochTt,
                                  const MotionSettings& motion,
                                  const std::shared_ptr<perturbed::PlanetTable>& planets,
                                  std::size_t segmentLimit = 0);

}  // namespace cometpos
