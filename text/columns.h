// How many columns of a terminal or a printer line a text takes.
#pragma once

#include <cstddef>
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

}  // namespace cometpos
