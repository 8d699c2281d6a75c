/*
 * Text is copied one UTF-8 sequence at a time, with '?' for what may not be shown. URL quoting
 * masks credentials, then hands over to plain quoting. That cuts the raw text if it is too long
 * and runs the filter last.
 */
#include "text/printable.h"

#include <algorithm>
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
      // A malformed byte is skipped alone so that decoding resumes at the next one; a refused
      // character goes whole, so three-byte U+202E gives one '?'.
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
  // With limit 2, "aé" (3 bytes) is cut to 1, dropping é whole.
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
  // Masking comes before the cut, which could otherwise lose the '@' and leave the password
  // showing.
  std::string hidden(url.substr(0, authority));
  hidden += "***";
  hidden += url.substr(authority + at);
  return quotedText(hidden, limit);
}

}  // namespace cometpos
