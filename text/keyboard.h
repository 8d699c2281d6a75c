// The keyboard of a run, and the prompts that read it: each waits only
// after everything printed before it has been written.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "text/channel.h"

namespace cometpos {

// Typed lines, read in large pieces from a file descriptor, or all given at
// once (fd -1) for a run in memory.
struct Keyboard {
  std::string buffer;    // read and not yet taken (from `next` on)
  std::size_t next = 0;
  int fd = -1;
  bool ended = false;    // nothing more will come
};

// Keyboard, screen and printer of one run.
struct Io {
  Keyboard keyboard;
  Channel console;
  Channel printer;
  bool consoleIsTerminal = false;       // the screen set-up writes only to a terminal
  std::ostream* diagnostics = nullptr;  // standard error: advice beside the dialogue, if any
};

// A run in memory: the typed text, both channels kept whole.
Io memoryIo(std::string typed);

// Flushes the printer, then the console: once a prompt is seen, everything
// printed before it is already written. False when either channel has failed.
bool flushChannels(Io& io);

// The longest typed line that is kept (1 MiB, line end not counted); a
// longer one reads as kOverlongLine, which is neither a number nor "Y".
inline constexpr std::size_t kLongestTypedLine = std::size_t{1} << 20;
inline constexpr std::string_view kOverlongLine = "?";

// Shows the prompt and reads one typed line as a number; asks again after
// "PLEASE TYPE A NUMBER" until a number comes. Nothing at end of input or when
// a channel can no longer be written.
std::optional<float> inputNumber(Io& io, KnownText prompt);

// Shows the prompt and reads one typed line, line end dropped and blanks and
// tabs trimmed; the text stays valid until the next line is read. Nothing at
// end of input or when a channel can no longer be written.
std::optional<std::string_view> inputText(Io& io, KnownText prompt);

}  // namespace cometpos
