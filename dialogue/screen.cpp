/*
 * Clears a terminal console with escape codes; the other two calls do nothing.
 */
#include "dialogue/screen.h"

namespace cometpos {

void clearScreen(Io& io) {
  if (io.consoleIsTerminal) printText(io.console, "\x1b[H\x1b[2J");
}

void selectScreenMode(Io&, int) {}

void selectColour(Io&, int) {}

}  // namespace cometpos
