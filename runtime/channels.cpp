#include "runtime/channels.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <ostream>

namespace cometpos {

namespace {

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Flushes both channels, then reads one line without its line end (LF or
// CR LF). Nothing at end of input or when either channel has failed.
std::optional<std::string> readTypedLine(Io& io) {
  if (!flushChannels(io)) return std::nullopt;
  std::string line;
  if (!std::getline(*io.keyboard, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Characters of a blank-free decimal: [sign] (digits [. digits] | . digits) [e [sign] digits].
bool isDecimalSyntax(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissaDigits = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissaDigits += digits();
  }
  if (mantissaDigits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == text.size();
}

}  // namespace

void printText(Channel& channel, std::string_view text) {
  channel.stream->write(text.data(), static_cast<std::streamsize>(text.size()));
  for (char c : text) {
    if (c != '\f' && !isContinuationByte(c)) ++channel.column;
  }
}

std::string formatNumber(float value) {
  if (value == 0.0f) return "0";
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
  return text;
}

void printNumber(Channel& channel, float value) { printText(channel, formatNumber(value)); }

void endLine(Channel& channel) {
  channel.stream->put('\n');
  channel.column = 1;
}

void tabTo(Channel& channel, int column) {
  while (channel.column < column) printText(channel, " ");
}

void formFeed(Channel& channel) { printText(channel, "\f"); }

bool flushChannels(Io& io) {
  io.printer.stream->flush();
  io.console.stream->flush();
  return *io.console.stream && *io.printer.stream;
}

void clearScreen(Io& io) {
  if (io.consoleIsTerminal) io.console.stream->write("\x1b[H\x1b[2J", 7);
}

void selectScreenMode(Io&, int) {}

void selectColour(Io&, int) {}

std::optional<float> parseNumber(std::string_view text) {
  if (!isDecimalSyntax(text)) return std::nullopt;
  const std::string copy(text);
  errno = 0;
  const float value = std::strtof(copy.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(value)) return std::nullopt;  // beyond the float range
  return value;  // an underflow gives the nearest subnormal or zero
}

std::optional<float> inputNumber(Io& io, std::string_view prompt) {
  for (;;) {
    printText(io.console, prompt);
    const std::optional<std::string> line = readTypedLine(io);
    if (!line) return std::nullopt;
    if (const std::optional<float> value = parseNumber(trimmed(*line))) return value;
    printText(io.console, "PLEASE TYPE A NUMBER");
    endLine(io.console);
  }
}

std::optional<std::string> inputText(Io& io, std::string_view prompt) {
  printText(io.console, prompt);
  const std::optional<std::string> line = readTypedLine(io);
  if (!line) return std::nullopt;
  return std::string(trimmed(*line));
}

}  // namespace cometpos
