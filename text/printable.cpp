#include "text/printable.h"

#include <cstdint>

#include "text/utf8.h"

namespace cometpos {

namespace {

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
    const auto [length, codePoint] = leadingUtf8Sequence(text);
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

}  // namespace cometpos
