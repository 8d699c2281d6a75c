#include "app/driver.h"

#include <ostream>

#include "app/date_position.h"
#include "app/report.h"
#include "calendar/date_entry.h"
#include "orbit/near_parabolic.h"
#include "orbit/orientation.h"

namespace cometpos {

std::optional<CometElements> enterElements(Io& io) {
  printText(io.console, "Perihelion DATE:              ");
  endLine(io.console);
  const std::optional<EnteredDate> perihelion = enterDate(io);
  if (!perihelion) return std::nullopt;

  CometElements elements;
  elements.perihelionDate = perihelion->julian;
  struct Prompt {
    const char* text;
    float CometElements::*field;
  };
  static constexpr Prompt kPrompts[] = {
      {"Perihelion Distance (q) ->       ", &CometElements::perihelionDistance},
      {"Eccentricity (e)        ->       ", &CometElements::eccentricity},
      {"Arg of Perihelion (w)         ", &CometElements::argOfPerihelion},
      {"Longitude of Asc Node (\u03A9)     ", &CometElements::ascendingNode},
      {"Inclination (i)               ", &CometElements::inclination},
  };
  for (const Prompt& prompt : kPrompts) {
    const std::optional<float> value = inputNumber(io, prompt.text);
    if (!value) return std::nullopt;
    elements.*prompt.field = *value;
  }
  return elements;
}

bool handleRequestedDate(Io& io, const ProgramState& state) {
  endLine(io.console);
  printText(io.console, "Date for Requested Position:  ");
  endLine(io.console);
  const std::optional<EnteredDate> date = enterDate(io);
  if (!date) return false;

  const CometElements& elements = state.elements;
  const std::optional<SkyPosition> position =
      positionOnDate(state.tables, state.orientation, elements.eccentricity,
                     elements.perihelionDistance, elements.perihelionDate, date->julian);
  if (position) {
    printPositionReport(io, *position, date->typed);
  } else {
    printText(io.console, "OUT OF RANGE");
    endLine(io.console);
  }
  return true;
}

namespace {

RunOutcome runDialogue(Io& io) {
  ProgramState state;
  state.tables = loadNearParabolicTables();

  const std::optional<CometElements> elements = enterElements(io);
  if (!elements) return RunOutcome::InputEnded;
  state.elements = *elements;
  printElementListing(io.printer, state.elements);
  for (int i = 0; i < 4; ++i) endLine(io.console);
  state.orientation = orientationVectors(state.elements, state.obliquity);

  for (;;) {
    if (!handleRequestedDate(io, state)) return RunOutcome::InputEnded;
    const std::optional<std::string> answer = inputText(io, "ANOTHER (Y/N)   ");
    if (!answer || (*answer != "Y" && *answer != "y")) return RunOutcome::Completed;
  }
}

}  // namespace

RunOutcome runProgram(Io& io) {
  clearScreen(io);
  selectScreenMode(io, 2);
  selectColour(io, 0);

  RunOutcome outcome = runDialogue(io);
  if (*io.printer.stream) formFeed(io.printer);
  if (!flushChannels(io)) outcome = RunOutcome::ChannelFailed;
  return outcome;
}

}  // namespace cometpos
