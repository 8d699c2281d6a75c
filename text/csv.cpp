/*
 * Turns a text into one CSV cell, adding the single quote before the double quotes: =A,1 gives
 * "'=A,1".
 */
#include "text/csv.h"

namespace cometpos {

std::string csvTextCell(std::string_view text) {
  std::string cell;
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) cell += '\'';
  cell += text;
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (char c : cell) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace cometpos
