// The screen set-up at the start of the dialogue.
#pragma once

#include "text/keyboard.h"

namespace cometpos {

// The three screen set-up operations at start-up. Only the first writes
// anything, and only on a terminal: it clears the screen.
void clearScreen(Io& io);
void selectScreenMode(Io& io, int mode);
void selectColour(Io& io, int colour);

}  // namespace cometpos
