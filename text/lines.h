// The lines of a text from a file or the network.
#pragma once

#include <cstddef>
#include <string_view>

namespace cometpos {

// The text without the UTF-8 byte-order mark (EF BB BF) that some editors
// write at its start; the text itself when it has none.
std::string_view withoutByteOrderMark(std::string_view text);

// One line of a text, without its line end, and where the next one begins.
struct TextLine {
  std::string_view text;
  std::size_t next = 0;  // the index after the line end (the text's size at the last line)
};

// The line that begins at index `begin` (< text.size()): it ends at LF,
// CR LF or CR alone, or at the text's end.
TextLine lineAt(std::string_view text, std::size_t begin);

}  // namespace cometpos
