// Console and printer: the two output channels of the dialogue and the
// keyboard. Both channels are plain streams passed in, so that a whole run can
// be played in memory; the program binds them to the terminal and the printer
// file.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace cometpos {

// An output channel with its current column, counted from 1 in characters
// (a UTF-8 sequence is one character; a form feed takes no column).
struct Channel {
  std::ostream* stream = nullptr;
  int column = 1;
};

// Keyboard, screen and printer of one run.
struct Io {
  std::istream* keyboard = nullptr;
  Channel console;
  Channel printer;
  bool consoleIsTerminal = false;  // the screen set-up writes only to a terminal
  std::ostream* diagnostics = nullptr;  // standard error: advice beside the dialogue, if any
};

// Writes text; the line stays open.
void printText(Channel& channel, std::string_view text);

// Writes a number as "%.7g" does (a zero of either sign as "0"); the line stays open.
void printNumber(Channel& channel, float value);

// Ends the line; the column goes back to 1.
void endLine(Channel& channel);

// Writes blanks up to the column.
void tabTo(Channel& channel, int column);

// Writes a form feed (byte 12), no line end.
void formFeed(Channel& channel);

// The text printNumber writes for a value.
std::string formatNumber(float value);

// Flushes the printer, then the console: once a prompt is seen, everything
// printed before it is already written. False when either channel has failed.
bool flushChannels(Io& io);

// The three screen set-up operations at start-up. Only the first writes
// anything, and only on a terminal: it clears the screen.
void clearScreen(Io& io);
void selectScreenMode(Io& io, int mode);
void selectColour(Io& io, int colour);

// The typed number as the nearest float, or nothing when the text is not a
// plain decimal number within the float range (sign, digits with optional
// point, optional exponent; blanks and tabs around it already trimmed).
std::optional<float> parseNumber(std::string_view text);

// Shows the prompt and reads one typed line as a number; asks again after
// "PLEASE TYPE A NUMBER" until a number comes. Nothing at end of input or when
// a channel can no longer be written.
std::optional<float> inputNumber(Io& io, std::string_view prompt);

// Shows the prompt and reads one typed line, line end dropped and blanks and
// tabs trimmed. Nothing at end of input or when a channel can no longer be written.
std::optional<std::string> inputText(Io& io, std::string_view prompt);

}  // namespace cometpos
