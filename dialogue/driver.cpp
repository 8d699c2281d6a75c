/*
 * Runs one console session, from screen set-up to the printer's closing form feed. runProgram
 * wraps runDialogue, which fills a ProgramState from a file's comet or from typed answers,
 * prepares the orbit once, then calls handleRequestedDate until the answer is not Y or the input
 * ends. Input that ends early travels up as an empty optional or an InputEnded value, so
 * runProgram still performs its closing steps.
 */
#include "dialogue/driver.h"

#include <ostream>

#include "classic/position/record_elements.h"
#include "dialogue/date_entry.h"
#include "dialogue/report.h"
#include "dialogue/screen.h"

namespace cometpos {

namespace {

// The element prompts, in the order they are asked.
struct ElementPrompt {
  KnownText text;
  // A pointer to member, so that one row serves both to store a typed value and to read back a
  // loaded one.
  float CometElements::*field;
};
// The row order decides which typed number lands in which field, so reordering rows changes the
// meaning of input prepared in advance. The perihelion date has no row because enterDate asks for
// it.
constexpr ElementPrompt kElementPrompts[] = {
    {"Perihelion Distance (q) ->       ", &CometElements::perihelionDistance},
    {"Eccentricity (e)        ->       ", &CometElements::eccentricity},
    {"Arg of Perihelion (w)         ", &CometElements::argOfPerihelion},
    {"Longitude of Asc Node (\u03A9)     ", &CometElements::ascendingNode},
    {"Inclination (i)               ", &CometElements::inclination},
};

constexpr KnownText kPerihelionHeading = "Perihelion DATE:              ";

// A comet read from a file, on the console: its name, then its elements
// (classicElements) under the prompts that would have asked for them.
void showCometElements(Channel& console, const CometRecord& comet, const CometElements& elements) {
  printString(console, comet.name);
  endLine(console);
  printText(console, kPerihelionHeading);
  printString(console, formatCalendarDate(classicPerihelionDate(comet)));
  endLine(console);
  for (const ElementPrompt& prompt : kElementPrompts) {
    printText(console, prompt.text);
    printNumber(console, elements.*prompt.field);
    endLine(console);
  }
  printText(console, "Angles of the ecliptic and equinox J2000.0");
  endLine(console);
}

}  // namespace

// Returns a complete set or nothing: if the input ends at the third number, the two already stored
// are dropped with the local.
std::optional<CometElements> enterElements(Io& io, Equinox equinox) {
  printText(io.console, kPerihelionHeading);
  endLine(io.console);
  const std::optional<EnteredDate> perihelion = enterDate(io);
  if (!perihelion) return std::nullopt;

  CometElements elements;
  elements.perihelionDate = perihelion->julian;
  // Only records what the angles refer to; the typed angles are stored unchanged.
  elements.equinox = equinox;
  for (const ElementPrompt& prompt : kElementPrompts) {
    const std::optional<float> value = inputNumber(io, prompt.text);
    if (!value) return std::nullopt;
    elements.*prompt.field = *value;
  }
  return elements;
}

DateOutcome handleRequestedDate(Io& io, const ProgramState& state) {
  endLine(io.console);
  printText(io.console, "Date for Requested Position:  ");
  endLine(io.console);
  const std::optional<EnteredDate> date = enterDate(io);
  if (!date) return DateOutcome::InputEnded;

  const std::optional<DateGeometry> geometry = geometryAt(state.orbit, date->julian);
  if (!geometry) {
    printText(io.console, "OUT OF RANGE");
    endLine(io.console);
    // Both outcomes show the same text, but runDialogue offers its advice for OutOfRange alone.
    // One date that is not held exactly, perihelion or requested, is enough for BeyondArithmetic.
    const bool held = heldExactly(state.orbit.perihelion) && heldExactly(date->julian);
    return held ? DateOutcome::OutOfRange : DateOutcome::BeyondArithmetic;
  }
  printPositionReport(io, geometry->place, date->typed);
  return DateOutcome::Reported;
}

namespace {

RunOutcome runDialogue(Io& io, const RunSettings& settings) {
  ProgramState state;
  if (settings.comet) {
    state.elements = classicElements(*settings.comet);
    showCometElements(io.console, *settings.comet, state.elements);
    printCometListing(io.printer, *settings.comet, settings.elementsFile);
  } else {
    const std::optional<CometElements> elements = enterElements(io, settings.typedEquinox);
    if (!elements) return RunOutcome::InputEnded;
    state.elements = *elements;
    printElementListing(io.printer, state.elements);
  }
  for (int i = 0; i < 4; ++i) endLine(io.console);
  state.orbit = prepareClassicOrbit(state.elements, settings.hyperbolas);

  bool hinted = false;
  for (;;) {
    const DateOutcome outcome = handleRequestedDate(io, state);
    if (outcome == DateOutcome::InputEnded) return RunOutcome::InputEnded;
    // The advice appears at most once per run, and only for a true hyperbola: eccentricity 1.2
    // with distance 0.5 qualifies, eccentricity exactly 1 does not. The null test must precede the
    // write to diagnostics.
    if (outcome == DateOutcome::OutOfRange && !hinted &&
        state.orbit.hyperbolas == HyperbolaPolicy::OutOfRange &&
        state.elements.eccentricity > 1.0f && state.elements.perihelionDistance > 0.0f &&
        io.diagnostics) {
      flushChannels(io);  // the advice comes after what the console shows of the date
      *io.diagnostics << "cometpos: OUT OF RANGE for a hyperbolic orbit far from perihelion;"
                         " --hyperbolic solves such dates\n";
      hinted = true;
    }
    const std::optional<std::string_view> answer = inputText(io, "ANOTHER (Y/N)   ");
    // The whole answer is compared, so "yes" ends the run just as "N" does. Input ending here
    // counts as Completed, unlike at a number prompt.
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
  if (io.printer.error == 0) formFeed(io.printer);
  // Flushed last so that the form feed is included; a failure here replaces whatever outcome the
  // dialogue gave, even Completed.
  if (!flushChannels(io)) outcome = RunOutcome::ChannelFailed;
  return outcome;
}

}  // namespace cometpos
