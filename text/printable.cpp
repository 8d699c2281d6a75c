#include "text/printable.h"

#include <algorithm>
#include <cstdint>

namespace cometpos {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text` and its
// code point, or 0 when the first byte does not begin one.
std::size_t utf8Sequence(std::string_view text, std::uint32_t& codePoint) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length;
  std::uint32_t low;  // the least code point of this length (no overlong forms)
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, codePoint = lead & 0x1Fu, low = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, codePoint = lead & 0x0Fu, low = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, codePoint = lead & 0x07u, low = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return 0;
    codePoint = (codePoint << 6) | (byte(i) & 0x3Fu);
  }
  if (codePoint < low || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    return 0;
  }
  return length;
}

bool shownAsIs(std::uint32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  if (c >= 0x202A && c <= 0x202E) return false;
  if (c >= 0x2066 && c <= 0x2069) return false;
  return c != 0x2028 && c != 0x2029;
}

}  // namespace

std::string printableText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    std::uint32_t codePoint = 0;
    const std::size_t length = utf8Sequence(text, codePoint);
    if (length == 0 || !shownAsIs(codePoint)) {
      shown += '?';
      text.remove_prefix(length == 0 ? 1 : length);
    } else {
      shown.append(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
  return shown;
}

std::string quotedText(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return printableText(text);
  std::size_t cut = limit;  // not inside a UTF-8 sequence
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u) --cut;
  return printableText(text.substr(0, cut)) + "...";
}

std::string quotedUrl(std::string_view url, std::size_t limit) {
  const std::size_t slashes = url.find("//");
  if (slashes == std::string_view::npos) return quotedText(url, limit);
  const std::size_t authority = slashes + 2;
  const std::size_t end = std::min(url.find_first_of("/?#", authority), url.size());
  const std::size_t at = url.substr(authority, end - authority).rfind('@');
  if (at == std::string_view::npos) return quotedText(url, limit);
  std::string hidden(url.substr(0, authority));
  hidden += "***";
  hidden += url.substr(authority + at);
  return quotedText(hidden, limit);
}

}  // namespace cometpos
