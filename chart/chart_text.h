#pragma once
// Helpers shared by the chart and the graph: text cut to a length, its
// estimated width, and a set of boxes already taken by labels.
#include <cstddef>
#include <string>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cometpos::chart {

// The text as shown (see displayText), cut to at most maxCodePoints
// characters, with "..." when cut.
std::string shownText(std::string_view text, std::size_t maxCodePoints);

// Number of characters (UTF-8 code points) of a shown text.
std::size_t codePointCount(std::string_view shown);

// The width of a shown text at a font size, px: a generous estimate for
// sans-serif fonts (0.6 em per character), so that boxes built from it
// hold the drawn text.
double textWidthPx(std::string_view shown, double fontSizePx);

// A number with a fixed count of decimals, locale-independent
// (std::to_chars); "-0.0" is written "0.0".
std::string fixedText(double value, int decimals);

// Whether a label has the form "YYYY-MM-DDT00:00".
bool isMidnightLabel(std::string_view label);

// A date label as shown at a mark or tick: "YYYY-MM-DDTHH:MM" becomes
// "YYYY-MM-DD HH:MM", or "YYYY-MM-DD" when dropMidnight; other texts are
// shown as they are, cut at 24 characters.
std::string dateText(std::string_view label, bool dropMidnight);

struct Box {
  double left, top, right, bottom;
};

bool overlaps(const Box& a, const Box& b);

// The box of a text drawn at (x, y) baseline, anchored at "start", "middle"
// or "end".
Box textBox(double x, double y, std::string_view shown, double fontSizePx, std::string_view anchor);

// The white halo drawn around a label (half its stroke of 2.2 px), px.
inline constexpr double kLabelHaloPx = 1.1;

// A text's box with its halo around it.
inline Box withHalo(const Box& box) {
  return {box.left - kLabelHaloPx, box.top - kLabelHaloPx, box.right + kLabelHaloPx, box.bottom + kLabelHaloPx};
}

// The box of a chart's label as a browser draws it in DejaVu Sans, the
// page's first font: the advance of each character by its class (digits
// 0.64 em, capitals 0.78, narrow and wide lowercase letters 0.3 to 0.98,
// others 0.62, blanks and points 0.32, other characters 0.72), the ascent
// 0.93 em above the baseline and the descent 0.24 below.
Box labelTextBox(double x, double y, std::string_view shown, double fontSizePx, std::string_view anchor);

// The boxes taken on a page, found by the cells of 64 px they touch (a box
// wider or higher than 64 cells is tested against every other).
class LabelSpace {
 public:
  bool isFree(const Box& box) const;
  // How many of the boxes taken overlap it.
  std::size_t overlapCount(const Box& box) const;
  void take(const Box& box);
  // Takes the box if it is free; tells whether it did.
  bool tryTake(const Box& box);

 private:
  static constexpr double kCellPx = 64;
  struct Cells {
    long left, top, right, bottom;
  };
  static std::optional<Cells> cellsOf(const Box& box);
  std::vector<Box> boxes_;
  std::unordered_map<long long, std::vector<std::size_t>> byCell_;
  std::vector<std::size_t> large_;
};

}  // namespace cometpos::chart
