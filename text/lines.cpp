/*
 * Takes a text apart one line at a time: passing a line's next back as begin walks through it.
 */
#include "text/lines.h"

namespace cometpos {

std::string_view withoutByteOrderMark(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

TextLine lineAt(std::string_view text, std::size_t begin) {
  std::size_t end = text.find_first_of("\r\n", begin);
  if (end == std::string_view::npos) return {text.substr(begin), text.size()};
  TextLine line{text.substr(begin, end - begin), end + 1};
  // CR LF is one line end: in "a\r\nb" next moves from 2 to 3.
  if (text[end] == '\r' && line.next < text.size() && text[line.next] == '\n') ++line.next;
  return line;
}

}  // namespace cometpos
