// One line of text formed in place from texts and numbers, then written in
// one piece.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/columns.h"

namespace cometpos {

// One line formed in place from texts and numbers, then written to a
// channel in one piece; what goes beyond its capacity is cut.
struct Line {
  static constexpr std::size_t kCapacity = 240;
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

}  // namespace cometpos
