/*
 * Runs the console dialogue from the first screen set-up to the closing form feed. The elements
 * are typed or taken from a comet read earlier, listed on the printer, and turned once into
 * orientation vectors; after that each requested date reads the same ProgramState and changes
 * nothing in it. Input that ends is passed up as an empty optional or an InputEnded outcome, so
 * runProgram can close the channels in one place.
 */
#include "app/driver.h"

#include <ostream>

#include "app/date_position.h"
#include "app/report.h"
#include "calendar/date_entry.h"
#include "orbit/equinox.h"
#include "orbit/near_parabolic.h"
#include "orbit/orientation.h"

namespace cometpos {

namespace {

// The element prompts, in the order they are asked.
struct ElementPrompt {
  KnownText text;
  // A pointer to member lets one table serve both directions: enterElements stores through it and
  // showCometElements reads through it.
  float CometElements::*field;
};
// The order here is the order in which typed input is consumed, so moving a row changes what an
// existing input script means as well as the display.
constexpr ElementPrompt kElementPrompts[] = {
    {"Perihelion Distance (q) ->       ", &CometElements::perihelionDistance},
    {"Eccentricity (e)        ->       ", &CometElements::eccentricity},
    {"Arg of Perihelion (w)         ", &CometElements::argOfPerihelion},
    {"Longitude of Asc Node (\u03A9)     ", &CometElements::ascendingNode},
    {"Inclination (i)               ", &CometElements::inclination},
};

constexpr KnownText kPerihelionHeading = "Perihelion DATE:              ";

// A comet read from a file, on the console: its name, then its elements
// under the prompts that would have asked for them.
void showCometElements(Channel& console, const MpcComet& comet, const CometElements& elements) {
  printString(console, comet.name);
  endLine(console);
  printText(console, kPerihelionHeading);
  printString(console, formatCalendarDate(comet.perihelion));
  endLine(console);
  for (const ElementPrompt& prompt : kElementPrompts) {
    printText(console, prompt.text);
    printNumber(console, elements.*prompt.field);
    endLine(console);
  }
  // The angles shown are the ones from the file; the conversion to 1950.0 comes later, in
  // runDialogue, and does not touch this set.
  printText(console, "Angles of the ecliptic and equinox J2000.0");
  endLine(console);
}

}  // namespace

std::optional<CometElements> enterElements(Io& io) {
  printText(io.console, kPerihelionHeading);
  endLine(io.console);
  const std::optional<EnteredDate> perihelion = enterDate(io);
  if (!perihelion) return std::nullopt;

  CometElements elements;
  elements.perihelionDate = perihelion->julian;
  for (const ElementPrompt& prompt : kElementPrompts) {
    const std::optional<float> value = inputNumber(io, prompt.text);
    // One missing value drops the whole set, so a partly filled CometElements never reaches the
    // caller.
    if (!value) return std::nullopt;
    elements.*prompt.field = *value;
  }
  return elements;
}

// The angles are copied without any change of equinox; runDialogue converts them when it makes the
// orientation.
CometElements elementsOf(const MpcComet& comet) {
  CometElements elements;
  elements.perihelionDate =
      toJulianDate(comet.perihelion.year, comet.perihelion.month, comet.perihelion.day);
  elements.perihelionDistance = comet.perihelionDistance;
  elements.eccentricity = comet.eccentricity;
  elements.argOfPerihelion = comet.argOfPerihelion;
  elements.ascendingNode = comet.ascendingNode;
  elements.inclination = comet.inclination;
  return elements;
}

DateOutcome handleRequestedDate(Io& io, const ProgramState& state) {
  endLine(io.console);
  printText(io.console, "Date for Requested Position:  ");
  endLine(io.console);
  const std::optional<EnteredDate> date = enterDate(io);
  if (!date) return DateOutcome::InputEnded;

  const CometElements& elements = state.elements;
  const std::optional<SkyPosition> position = positionOnDate(
      state.tables, state.orientation, elements.eccentricity, elements.perihelionDistance,
      elements.perihelionDate, date->julian, state.solveHyperbolas);
  if (!position) {
    printText(io.console, "OUT OF RANGE");
    endLine(io.console);
    // An empty position does not say why it is empty, so the date test is repeated here to tell
    // the two outcomes apart. runDialogue needs the difference: its advice about hyperbolas
    // follows OutOfRange alone, as another way of solving cannot help a date the arithmetic does
    // not hold.
    const bool held = heldExactly(elements.perihelionDate) && heldExactly(date->julian);
    return held ? DateOutcome::OutOfRange : DateOutcome::BeyondArithmetic;
  }
  printPositionReport(io, *position, date->typed);
  return DateOutcome::Reported;
}

namespace {

RunOutcome runDialogue(Io& io, const RunSettings& settings) {
  ProgramState state;
  state.tables = loadNearParabolicTables();
  state.solveHyperbolas = settings.solveHyperbolas;

  if (settings.comet) {
    state.elements = elementsOf(*settings.comet);
    showCometElements(io.console, *settings.comet, state.elements);
    printCometListing(io.printer, *settings.comet, state.elements, settings.elementsFile);
  } else {
    const std::optional<CometElements> elements = enterElements(io);
    if (!elements) return RunOutcome::InputEnded;
    state.elements = *elements;
    printElementListing(io.printer, state.elements, settings.equinox2000);
  }
  for (int i = 0; i < 4; ++i) endLine(io.console);
  // A comet from a file counts as J2000.0 even when the setting is false; typed elements follow
  // the setting.
  const bool equinox2000 = settings.equinox2000 || settings.comet;
  // Only the orientation is made from the converted angles. state.elements keeps the angles as
  // given, and the later dates take just the eccentricity, perihelion distance and perihelion date
  // from it.
  state.orientation = orientationVectors(
      equinox2000 ? toEquinox1950(state.elements) : state.elements, state.obliquity);

  bool hinted = false;
  for (;;) {
    const DateOutcome outcome = handleRequestedDate(io, state);
    if (outcome == DateOutcome::InputEnded) return RunOutcome::InputEnded;
    // The advice appears at most once a run, and only for an orbit the option concerns: e = 1.2
    // with q = 0.5 qualifies, while e = 1.0, or q = 0, does not. Without a diagnostics stream it
    // is left out and hinted stays false.
    if (outcome == DateOutcome::OutOfRange && !hinted && !state.solveHyperbolas &&
        state.elements.eccentricity > 1.0f && state.elements.perihelionDistance > 0.0f &&
        io.diagnostics) {
      flushChannels(io);  // the advice comes after what the console shows of the date
      *io.diagnostics << "cometpos: OUT OF RANGE for a hyperbolic orbit far from perihelion;"
                         " --hyperbolic solves such dates\n";
      hinted = true;
    }
    const std::optional<std::string_view> answer = inputText(io, "ANOTHER (Y/N)   ");
    // Input that ends here counts as a completed run, unlike input that ends at a date or element
    // prompt.
    if (!answer || (*answer != "Y" && *answer != "y")) return RunOutcome::Completed;
  }
}

}  // namespace

RunOutcome runProgram(Io& io, const RunSettings& settings) {
  clearScreen(io);
  selectScreenMode(io, 2);
  selectColour(io, 0);

  RunOutcome outcome = runDialogue(io, settings);
  // Input that ends at a number prompt leaves the console on a line of its
  // own, so that what the shell writes next starts afresh.
  if (outcome == RunOutcome::InputEnded) endLine(io.console);
  // A printer with an error already recorded is sent nothing more.
  if (io.printer.error == 0) formFeed(io.printer);
  // The flush comes last so that it covers the form feed too, and its failure replaces whatever
  // outcome the dialogue had.
  if (!flushChannels(io)) outcome = RunOutcome::ChannelFailed;
  return outcome;
}

}  // namespace cometpos
