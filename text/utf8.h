// One UTF-8 sequence read from the start of a text, for the routines that
// replace what cannot be shown (text/printable, the pictures' SVG text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace cometpos {

struct Utf8Sequence {
  std::size_t length;       // bytes, 1 to 4; 0 when the text does not begin with a well-formed sequence
  std::uint32_t codePoint;  // the Unicode scalar value when length > 0
};

// The well-formed UTF-8 sequence at the start of `text` (The Unicode
// Standard, ch. 3, table 3-7): a lead byte 00..7F, C2..DF, E0..EF or F0..F4 and its continuation
// bytes 80..BF, refusing overlong forms, the surrogates D800..DFFF and code
// points beyond U+10FFFF. An empty text, a sequence cut short and any other
// first byte give length 0: the caller replaces that one byte and goes on.
// Inline: the SVG writer runs it on every byte of its path data.
inline Utf8Sequence leadingUtf8Sequence(std::string_view text) {
  if (text.empty()) return {0, 0};
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length;
  std::uint32_t codePoint;
  std::uint32_t low;  // the least code point of this length (no overlong forms)
  if (lead < 0x80) {
    return {1, lead};
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, codePoint = lead & 0x1Fu, low = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, codePoint = lead & 0x0Fu, low = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, codePoint = lead & 0x07u, low = 0x10000;
  } else {
    return {0, 0};
  }
  if (text.size() < length) return {0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return {0, 0};
    codePoint = (codePoint << 6) | (byte(i) & 0x3Fu);
  }
  if (codePoint < low || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return {0, 0};
  return {length, codePoint};
}

}  // namespace cometpos
