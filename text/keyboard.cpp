#include "text/keyboard.h"

#include <unistd.h>

#include <cerrno>

#include "text/number_parse.h"

namespace cometpos {

namespace {

// The keyboard reads this much at a time.
constexpr std::size_t kReadSize = std::size_t{1} << 16;

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// One typed line without its line end (LF or CR LF), taken from what has been
// read. When no whole line has been read yet, both channels are flushed, so
// that the prompt is seen, before the program waits for more. Nothing at the
// end of the input or when either channel has failed. A line longer than
// kLongestTypedLine is read to its end without being kept and gives
// kOverlongLine instead.
std::optional<std::string_view> readTypedLine(Io& io) {
  Keyboard& k = io.keyboard;
  if (io.console.error != 0 || io.printer.error != 0) return std::nullopt;
  bool overlong = false;  // the start of the line has been dropped
  for (std::size_t searched = k.next;;) {
    const std::size_t end = k.buffer.find('\n', searched);
    if (end != std::string::npos || k.ended) {
      if (end == std::string::npos && k.next == k.buffer.size() && !overlong) return std::nullopt;
      const std::size_t stop = end == std::string::npos ? k.buffer.size() : end;
      std::string_view line(k.buffer.data() + k.next, stop - k.next);
      k.next = end == std::string::npos ? stop : end + 1;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (overlong || line.size() > kLongestTypedLine) return kOverlongLine;
      return line;
    }
    if (!flushChannels(io)) return std::nullopt;
    if (k.fd < 0) {
      k.ended = true;
      continue;
    }
    k.buffer.erase(0, k.next);
    k.next = 0;
    if (k.buffer.size() > kLongestTypedLine + 1) {  // + 1: a CR that may end it
      overlong = true;  // no line end in sight: what is read of it is dropped
      k.buffer.clear();
    }
    searched = k.buffer.size();
    k.buffer.resize(searched + kReadSize);
    ssize_t got;
    do {
      got = ::read(k.fd, k.buffer.data() + searched, kReadSize);
    } while (got < 0 && errno == EINTR);
    k.buffer.resize(searched + static_cast<std::size_t>(got > 0 ? got : 0));
    if (got <= 0) k.ended = true;  // the end, or a keyboard that cannot be read
  }
}

}  // namespace

Io memoryIo(std::string typed) {
  Io io;
  io.keyboard.buffer = std::move(typed);
  return io;
}

bool flushChannels(Io& io) {
  const bool printer = flushChannel(io.printer);
  const bool console = flushChannel(io.console);
  return printer && console;
}

std::optional<float> inputNumber(Io& io, KnownText prompt) {
  for (;;) {
    printText(io.console, prompt);
    const std::optional<std::string_view> line = readTypedLine(io);
    if (!line) return std::nullopt;
    if (const std::optional<float> value = parseNumber(trimmed(*line))) return value;
    printText(io.console, "PLEASE TYPE A NUMBER");
    endLine(io.console);
  }
}

std::optional<std::string_view> inputText(Io& io, KnownText prompt) {
  printText(io.console, prompt);
  const std::optional<std::string_view> line = readTypedLine(io);
  if (!line) return std::nullopt;
  return trimmed(*line);
}

}  // namespace cometpos
