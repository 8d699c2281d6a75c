#include "runtime/channels.h"

#include <unistd.h>

#include <cerrno>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <algorithm>

namespace cometpos {

namespace {

// A channel is flushed by itself once this much waits in it.
constexpr std::size_t kFlushSize = std::size_t{1} << 16;
// The keyboard reads this much at a time.
constexpr std::size_t kReadSize = std::size_t{1} << 16;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

void append(Channel& channel, std::string_view bytes, int columns) {
  channel.pending.append(bytes);
  channel.column += columns;
  if (channel.fd >= 0 && channel.pending.size() >= kFlushSize) flushChannel(channel);
}

// Writes all of the channel's pending text, resuming interrupted and short writes.
bool drain(Channel& channel) {
  std::size_t done = 0;
  while (channel.error == 0 && done < channel.pending.size()) {
    const ssize_t written =
        ::write(channel.fd, channel.pending.data() + done, channel.pending.size() - done);
    if (written < 0) {
      if (errno != EINTR) channel.error = errno;
    } else {
      done += static_cast<std::size_t>(written);
    }
  }
  channel.pending.clear();
  return channel.error == 0;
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

Io memoryIo(std::string typed) {
  Io io;
  io.keyboard.buffer = std::move(typed);
  return io;
}

void printText(Channel& channel, KnownText text) { append(channel, text.bytes, text.columns); }

void printString(Channel& channel, std::string_view text) { append(channel, text, columnsOf(text)); }

namespace {

__extension__ typedef unsigned __int128 Wide;  // GCC and Clang both have it

// 10^n for n from 0 to 38, exactly.
constexpr std::array<Wide, 39> kPowersOfTen = [] {
  std::array<Wide, 39> powers{};
  Wide p = 1;
  for (Wide& power : powers) {
    power = p;
    p *= 10;
  }
  return powers;
}();

Wide powerOfTen(int n) { return kPowersOfTen[static_cast<std::size_t>(n)]; }

// The seven significant digits of a positive finite float, correctly
// rounded (a tie to even), and the decimal exponent of the first: value is
// about digits * 10^(exponent - 6), 10^6 <= digits < 10^7. From the exact
// value m * 2^e in 128-bit integers; false where that does not fit (values
// below about 1e-24, subnormals, the top binade), which to_chars then formats.
bool sevenDigits(float value, std::uint32_t& digits, int& exponent) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 23) & 0xFFu);
  if (biased == 0 || biased >= 255) return false;
  const Wide m = (bits & 0x7FFFFFu) | 0x800000u;
  const int e = biased - 150;  // value = m * 2^e
  // floor(log10(value)) is floor((biased - 127) log10 2) or one more.
  int x = ((biased - 127) * 78913) >> 18;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int p = 6 - x;  // want floor(value * 10^p) in [10^6, 10^7)
    Wide whole, rest, unit;  // value * 10^p = whole + rest / unit, exactly
    if (p >= 0) {
      if (p > 30 || e < -127) return false;
      const Wide scaled = m * powerOfTen(p);
      if (e >= 0) {
        if (e > 40) return false;
        whole = scaled << e;
        rest = 0;
        unit = 1;
      } else {
        unit = Wide{1} << -e;
        whole = scaled >> -e;
        rest = scaled & (unit - 1);
      }
    } else {
      if (p < -38 || e < 0 || e > 103) return false;
      unit = powerOfTen(-p);
      const Wide shifted = m << e;
      whole = shifted / unit;
      rest = shifted % unit;
    }
    if (whole >= 10000000u) {
      ++x;
      continue;
    }
    if (whole < 1000000u) {
      --x;
      continue;
    }
    const Wide twice = rest * 2;  // rest < unit <= 2^127: no overflow
    if (twice > unit || (twice == unit && (whole & 1u) != 0)) ++whole;
    if (whole == 10000000u) {
      whole = 1000000u;
      ++x;
    }
    digits = static_cast<std::uint32_t>(whole);
    exponent = x;
    return true;
  }
  return false;
}

// The seven digits of sevenDigits as characters, the first first.
void digitCharacters(std::uint32_t digits, char (&d)[7]) {
  for (int i = 6; i >= 0; --i) {
    d[i] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
}

}  // namespace

std::size_t formatNumber(float value, char* text) {
  if (value == 0.0f) {
    text[0] = '0';
    return 1;
  }
  // The same text as "%.7g": seven significant digits, trailing zeros dropped,
  // fixed notation for exponents from -4 to 6, else d.dddddde+XX.
  std::uint32_t digits = 0;
  int exponent = 0;
  if (!sevenDigits(std::fabs(value), digits, exponent)) {
    const std::to_chars_result r =
        std::to_chars(text, text + kNumberTextSize, value, std::chars_format::general, 7);
    return static_cast<std::size_t>(r.ptr - text);
  }
  char d[7];
  digitCharacters(digits, d);
  int count = 7;
  while (count > 1 && d[count - 1] == '0') --count;

  char* out = text;
  if (value < 0.0f) *out++ = '-';
  if (exponent < -4 || exponent >= 7) {
    *out++ = d[0];
    if (count > 1) {
      *out++ = '.';
      for (int i = 1; i < count; ++i) *out++ = d[i];
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude >= 10) *out++ = static_cast<char>('0' + magnitude / 10);
    else *out++ = '0';
    *out++ = static_cast<char>('0' + magnitude % 10);
  } else if (exponent >= 0) {
    for (int i = 0; i <= exponent; ++i) *out++ = i < count ? d[i] : '0';
    if (count > exponent + 1) {
      *out++ = '.';
      for (int i = exponent + 1; i < count; ++i) *out++ = d[i];
    }
  } else {
    *out++ = '0';
    *out++ = '.';
    for (int i = 0; i < -exponent - 1; ++i) *out++ = '0';
    for (int i = 0; i < count; ++i) *out++ = d[i];
  }
  return static_cast<std::size_t>(out - text);
}

std::size_t formatFixed(double value, int decimals, char* text) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FFu);
  const double magnitude = std::fabs(value);
  if (biased == 0x7FF || magnitude >= 9.2e18 || decimals < 0 || decimals > kFixedDecimals) {
    return 0;  // not a figure of this form: nothing written
  }
  // magnitude * 10^decimals rounded to a whole number, a tie to even, from
  // the exact value m * 2^e.
  Wide scaled = 0;
  if (biased != 0 || (bits & 0xFFFFFFFFFFFFFu) != 0) {
    const Wide m = (bits & 0xFFFFFFFFFFFFFu) | (biased != 0 ? std::uint64_t{1} << 52 : 0);
    const int e = (biased != 0 ? biased : 1) - 1075;
    const Wide product = m * powerOfTen(decimals);  // < 2^53 * 2^34
    if (e >= 0) {
      scaled = product << e;  // magnitude < 2^63: fits
    } else if (-e < 127) {
      const Wide unit = Wide{1} << -e;
      const Wide rest = product & (unit - 1);
      scaled = product >> -e;
      const Wide twice = rest * 2;
      if (twice > unit || (twice == unit && (scaled & 1u) != 0)) ++scaled;
    }  // else below half a unit of the last decimal: zero
  }
  char digitsBuffer[48];
  char* end = digitsBuffer + sizeof digitsBuffer;
  char* first = end;
  while (scaled > ~std::uint64_t{0}) {  // the digits beyond 64 bits, rarely met
    *--first = static_cast<char>('0' + static_cast<int>(scaled % 10));
    scaled /= 10;
  }
  auto low = static_cast<std::uint64_t>(scaled);
  do {
    *--first = static_cast<char>('0' + static_cast<int>(low % 10));
    low /= 10;
  } while (low != 0);
  while (end - first < decimals + 1) *--first = '0';
  char* out = text;
  if (std::signbit(value)) *out++ = '-';  // "-0.0" for a small negative value, as printf
  const char* point = end - decimals;
  for (const char* p = first; p < point; ++p) *out++ = *p;
  if (decimals > 0) {
    *out++ = '.';
    for (const char* p = point; p < end; ++p) *out++ = *p;
  }
  return static_cast<std::size_t>(out - text);
}

std::size_t formatSevenDigits(float value, char* text) {
  std::uint32_t digits = 0;
  int exponent = 0;
  if (value == 0.0f || !sevenDigits(std::fabs(value), digits, exponent) || exponent < -4 ||
      exponent > 12) {
    return formatFixed(static_cast<double>(value), 6, text);  // 0 beyond 9.2e18 or not finite
  }
  char d[7];
  digitCharacters(digits, d);
  char* out = text;
  if (value < 0.0f) *out++ = '-';
  if (exponent < 0) {
    *out++ = '0';
    *out++ = '.';
    for (int i = 0; i < -exponent - 1; ++i) *out++ = '0';
    for (char c : d) *out++ = c;
  } else {
    for (int i = 0; i < 7; ++i) {
      if (i == exponent + 1) *out++ = '.';
      *out++ = d[i];
    }
    for (int i = 7; i <= exponent; ++i) *out++ = '0';
  }
  return static_cast<std::size_t>(out - text);
}

void printNumber(Channel& channel, float value) {
  char text[kNumberTextSize];
  const std::size_t size = formatNumber(value, text);
  append(channel, {text, size}, static_cast<int>(size));
}

void endLine(Channel& channel) {
  channel.pending += '\n';
  channel.column = 1;
  if (channel.fd >= 0 && channel.pending.size() >= kFlushSize) flushChannel(channel);
}

void tabTo(Channel& channel, int column) {
  if (channel.column >= column) return;
  channel.pending.append(static_cast<std::size_t>(column - channel.column), ' ');
  channel.column = column;
}

void formFeed(Channel& channel) { printText(channel, "\f"); }

void Line::put(std::string_view text, int textColumns) {
  const std::size_t room = kCapacity - size;
  if (text.size() > room) {
    text = text.substr(0, room);
    textColumns = columnsOf(text);
  }
  std::memcpy(bytes + size, text.data(), text.size());
  size += text.size();
  columns += textColumns;
}

Line& Line::operator<<(KnownText text) {
  put(text.bytes, text.columns);
  return *this;
}

Line& Line::operator<<(float value) {
  char text[kNumberTextSize];
  const std::size_t n = formatNumber(value, text);
  put({text, n}, static_cast<int>(n));
  return *this;
}

Line& Line::add(std::string_view text) {
  put(text, columnsOf(text));
  return *this;
}

Line& Line::addAscii(std::string_view text) {
  put(text, static_cast<int>(text.size()));
  return *this;
}

Line& Line::blanks(int count) {
  if (count <= 0) return *this;
  const std::size_t n = std::min(static_cast<std::size_t>(count), kCapacity - size);
  std::memset(bytes + size, ' ', n);
  size += n;
  columns += static_cast<int>(n);
  return *this;
}

void printLine(Channel& channel, const Line& line) {
  append(channel, {line.bytes, line.size}, line.columns);
  endLine(channel);
}

bool flushChannel(Channel& channel) {
  if (channel.flushedFirst) flushChannel(*channel.flushedFirst);
  if (channel.fd < 0) return channel.error == 0;
  return drain(channel);
}

bool flushChannels(Io& io) {
  const bool printer = flushChannel(io.printer);
  const bool console = flushChannel(io.console);
  return printer && console;
}

void clearScreen(Io& io) {
  if (io.consoleIsTerminal) printText(io.console, "\x1b[H\x1b[2J");
}

void selectScreenMode(Io&, int) {}

void selectColour(Io&, int) {}

std::optional<float> parseNumber(std::string_view text) {
  if (!isDecimalSyntax(text)) return std::nullopt;
  if (text.front() == '+') text.remove_prefix(1);  // from_chars takes no plus sign
  float value = 0.0f;
  const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec == std::errc()) return value;
  // Out of range: beyond the float range is no number; an underflow gives the
  // nearest subnormal or zero, as strtof rounds it.
  const std::string copy(text);
  errno = 0;
  value = std::strtof(copy.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(value)) return std::nullopt;
  return value;
}

std::optional<double> parseDecimal(std::string_view text) {
  if (!isDecimalSyntax(text)) return std::nullopt;
  const std::string copy(text);
  errno = 0;
  const double value = std::strtod(copy.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(value)) return std::nullopt;
  return value;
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
