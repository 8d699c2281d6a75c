/*
 * Builds the sentences that tell a reader where figures come from: element file, site, kind of
 * motion and distance from the elements' epoch. Each function is a pure text builder. The choice
 * of motion is asked of sky::motionUsed and the epoch of precise::osculationEpochTt, so the words
 * follow the same decisions as those functions and must be changed along with them.
 */
#include "provenance/provenance.h"

#include <erfam.h>

#include <charconv>
#include <cmath>

#include "perturbed/planets.h"
#include "precise/file_elements.h"
#include "sky/sky.h"
#include "text/number_format.h"
#include "text/printable.h"

namespace cometpos {

namespace {

// A number as the shortest text that reads back to it ("1.5e-08").
std::string shortest(double value) {
  char text[32];
  // to_chars writes no terminating null, so the string is built from the start and end pointers.
  // The shortest form of a double takes at most 24 characters, which fits the 32.
  return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

}  // namespace

std::string elementsSourceLine(const CometRecord& comet, std::string_view elementsFile) {
  return "elements of J2000.0 from " + std::string(elementsFile) + ", reference " + publishedIn(comet);
}

std::string siteCoordinatesText(const Site& site) {
  const double latitude = site.latitudeRad * ERFA_DR2D, longitude = site.longitudeEastRad * ERFA_DR2D;
  std::string text(fixedText(std::fabs(latitude), 5));
  // The letter carries the sign, hence the fabs above: -33.5 gives "33.50000° S". Zero counts as
  // north, and below as east.
  text += latitude < 0.0 ? "\u00B0 S, " : "\u00B0 N, ";
  text += fixedText(std::fabs(longitude), 5);
  text += longitude < 0.0 ? "\u00B0 W, " : "\u00B0 E, ";
  text += fixedText(site.heightM, 0);
  return text + " m";
}

std::string siteHeaderText(const Site& site) {
  std::string text;
  if (!site.code.empty()) text = printableText(site.code) + " " + printableText(site.name) + ", ";
  return text + siteCoordinatesText(site) + " (WGS84)";
}

std::string motionHeaderLine(const CometRecord& comet, const MotionSettings& motion, const Instant& first,
                             const Instant& last) {
  const std::optional<TwoPartJd> epoch = precise::osculationEpochTt(comet);
  // Appended only where two-body motion is a fallback, to say that the outgassing given has no
  // effect there.
  const std::string ignored = motion.nongrav ? " (--nongrav is not applied)" : "";
  switch (sky::motionUsed(motion, epoch)) {
    case sky::MotionUsed::twoBody:
      return "two-body motion";
    case sky::MotionUsed::twoBodyNoEpoch:
      return "two-body motion: the elements give no epoch to integrate from" + ignored;
    case sky::MotionUsed::twoBodyEpochBeyond:
      return "two-body motion: the elements' epoch " + comet.epoch +
             " lies outside the planets' positions, " + std::string(perturbed::kPlanetsDatesText) + ignored;
    case sky::MotionUsed::perturbed:
      break;
  }
  std::string line = "perturbed by the planets";
  if (const std::optional<Outgassing>& a = motion.nongrav) {
    // The closing comma ends the outgassing clause, so that the epoch added next reads on from
    // "perturbed by the planets".
    line += " and by outgassing, A1 " + shortest(a->a1) + ", A2 " + shortest(a->a2) + ", A3 " + shortest(a->a3) +
            " AU/day\u00B2 times g(r) of Marsden, Sekanina and Yeomans (1973),";
  }
  line += " from the elements' epoch " + comet.epoch;
  const auto outside = [](const Instant& at) { return !perturbed::planetsKnownAt(at.tt); };
  // Testing the two ends is enough for a span in date order, as the planets' dates form one
  // unbroken range.
  if (outside(first) || outside(last)) line += "; rows before 1000 or after 3000 two-body";
  return line;
}

std::string farFromEpochNote(const CometRecord& comet, const Instant& first, const Instant& last) {
  const std::optional<double> gap =
      precise::farFromEpochDays(precise::osculationEpochTt(comet), ttDaysOf(first), ttDaysOf(last));
  return gap ? precise::farFromEpochText(*gap, comet.epoch) : std::string();
}

std::string exportedMotionText(const MotionSettings& motion) {
  if (!motion.perturbed) return "two-body motion: the elements of the element file unchanged";
  return motion.nongrav ? "osculating elements integrated under the planets and outgassing from the elements' epoch"
                        : "osculating elements integrated under the planets from the elements' epoch";
}

}  // namespace cometpos
