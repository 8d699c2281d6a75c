// One line of text formed in place from texts and numbers, then written in
// one piece.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "text/columns.h"

namespace cometpos {

// One line formed in place from texts and numbers, then written to a
// channel in one piece; what goes beyond its capacity is cut.
struct Line {
  // A table's line with every column is about 400 bytes.
  static constexpr std::size_t kCapacity = 1024;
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

// Inline, for the many short figures of a table's rows; put cuts at the capacity.
inline Line& Line::addAscii(std::string_view text) {
  if (text.size() > kCapacity - size) {
    put(text, static_cast<int>(text.size()));
    return *this;
  }
  if (text.empty()) return *this;  // perhaps no data at all, which memcpy may not be given
  std::memcpy(bytes + size, text.data(), text.size());
  size += text.size();
  columns += static_cast<int>(text.size());
  return *this;
}

inline Line& Line::blanks(int count) {
  if (count <= 0) return *this;
  const std::size_t room = kCapacity - size;
  const std::size_t n = static_cast<std::size_t>(count) < room ? static_cast<std::size_t>(count) : room;
  std::memset(bytes + size, ' ', n);
  size += n;
  columns += static_cast<int>(n);
  return *this;
}

}  // namespace cometpos
