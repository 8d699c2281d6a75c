// Console and printer: the two output channels of the dialogue, and the
// keyboard. Each holds its text in memory until it is flushed to its file
// descriptor; one with no file descriptor keeps everything, so that a whole
// run can be played in memory. The program binds them to the terminal and
// the printer file.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace cometpos {

// The columns a text takes: a UTF-8 sequence is one, a form feed none.
constexpr int columnsOf(std::string_view text) {
  int columns = 0;
  for (char c : text) {
    if (c != '\f' && (static_cast<unsigned char>(c) & 0xC0u) != 0x80u) ++columns;
  }
  return columns;
}

// A text known when the program is built, with its columns counted then.
struct KnownText {
  std::string_view bytes;
  int columns;
  template <std::size_t N>
  consteval KnownText(const char (&text)[N])  // NOLINT: converts from a literal by design
      : bytes(text, N - 1), columns(columnsOf(bytes)) {}
};

// An output channel with its current column, counted from 1.
struct Channel {
  std::string pending;  // written and not yet flushed; with no file, all that was written
  int fd = -1;          // where it is flushed to; -1 keeps it in memory
  int error = 0;        // errno of the first failed write; nothing is written after it
  int column = 1;
  Channel* flushedFirst = nullptr;  // flushed before this one whenever this one is
};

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

// Writes text; the line stays open.
void printText(Channel& channel, KnownText text);
void printString(Channel& channel, std::string_view text);

// Writes a number as "%.7g" does (a zero of either sign as "0"); the line stays open.
void printNumber(Channel& channel, float value);

// Ends the line; the column goes back to 1.
void endLine(Channel& channel);

// Writes blanks up to the column, in one piece.
void tabTo(Channel& channel, int column);

// Writes a form feed (byte 12), no line end.
void formFeed(Channel& channel);

// The longest text formatNumber gives.
inline constexpr std::size_t kNumberTextSize = 16;

// Writes the text printNumber writes for a value into `text` (at least
// kNumberTextSize bytes); gives its length.
std::size_t formatNumber(float value, char* text);

// The longest decimals formatFixed writes exactly, and its longest text.
inline constexpr int kFixedDecimals = 10;
inline constexpr std::size_t kFixedTextSize = 40;

// Writes what "%.*f" writes for the value with the decimals (a minus sign
// for any negative value, also when it rounds to zero) into `text` (at least
// kFixedTextSize bytes); gives its length. Writes nothing and gives 0 for a
// value it cannot write so: not finite, of magnitude 9.2e18 or more, or
// decimals outside 0..kFixedDecimals.
std::size_t formatFixed(double value, int decimals, char* text);

// Writes the value in plain decimal notation (no exponent) rounded to seven
// significant digits, zeros after the point kept, into `text` (at least
// kFixedTextSize bytes); gives its length, 0 (nothing written) for a value
// that is not finite or of magnitude 9.2e18 or more.
std::size_t formatSevenDigits(float value, char* text);

// One line formed in place from texts and numbers, then written to a
// channel in one piece; what goes beyond its capacity is cut.
struct Line {
  static constexpr std::size_t kCapacity = 240;
  char bytes[kCapacity];
  std::size_t size = 0;
  int columns = 0;
  Line& operator<<(KnownText text);
  Line& operator<<(float value);
  Line& add(std::string_view text);       // any text, cut at the capacity
  Line& addAscii(std::string_view text);  // a short ASCII text (a number), one column a byte
  Line& blanks(int count);                // count blanks (none for count <= 0)

 private:
  void put(std::string_view text, int textColumns);
};

// Writes the line and ends it.
void printLine(Channel& channel, const Line& line);

// Writes what waits in the channel (and first what waits in the channel to
// be flushed before it) to its file. False when it has failed.
bool flushChannel(Channel& channel);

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

// A plain decimal number (as parseNumber takes it) as the nearest double;
// nothing for any other text or one beyond the double range.
std::optional<double> parseDecimal(std::string_view text);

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
