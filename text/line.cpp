/*
 * Appends texts and numbers to a fixed buffer through put, which keeps size within kCapacity and
 * columns in step with the bytes kept.
 */
#include "text/line.h"

#include <cstring>

#include "text/number_format.h"

namespace cometpos {

void Line::put(std::string_view text, int textColumns) {
  const std::size_t room = kCapacity - size;
  if (text.size() > room) {
    text = text.substr(0, room);
    // Counted again for the part kept; a UTF-8 sequence cut in two still counts as one column, by
    // its first byte.
    textColumns = columnsOf(text);
  }
  if (text.empty()) return;  // perhaps no data at all, which memcpy may not be given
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

}  // namespace cometpos
