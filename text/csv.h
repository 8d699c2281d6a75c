// The cells of a CSV record (RFC 4180) that hold text.
#pragma once

#include <string>
#include <string_view>

namespace cometpos {

// A cell of text as a CSV record holds it: quoted when it holds a comma, a
// quote or a line end (quotes doubled), and, when it begins with '=', '+',
// '-', '@', a tab or a CR, which a spreadsheet would take for the start of a
// formula, preceded by a single quote, so that it is read as the text it is.
// For names and other words from a file only; numbers are written as they are.
std::string csvTextCell(std::string_view text);

}  // namespace cometpos
