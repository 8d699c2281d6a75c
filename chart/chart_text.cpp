#include "chart/chart_text.h"

#include "chart/svg_writer.h"

#include <charconv>
#include <cmath>

namespace cometpos::chart {

std::string shownText(std::string_view text, std::size_t maxCodePoints) {
  const std::string shown = displayText(text);
  if (codePointCount(shown) <= maxCodePoints) return shown;
  std::string cut;
  std::size_t count = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const auto byte = static_cast<unsigned char>(shown[i]);
    if ((byte & 0xc0u) != 0x80u && ++count > maxCodePoints - (maxCodePoints >= 3 ? 3 : 0)) break;
    cut += shown[i];
  }
  return cut + "...";
}

std::size_t codePointCount(std::string_view shown) {
  std::size_t count = 0;
  for (char c : shown) {
    if ((static_cast<unsigned char>(c) & 0xc0u) != 0x80u) ++count;
  }
  return count;
}

double textWidthPx(std::string_view shown, double fontSizePx) {
  return 0.6 * fontSizePx * static_cast<double>(codePointCount(shown));
}

std::string fixedText(double value, int decimals) {
  if (!std::isfinite(value)) value = 0;
  const double unit = std::pow(10.0, -decimals);
  if (std::fabs(value) < unit / 2) value = 0;
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

bool isMidnightLabel(std::string_view label) {
  return label.size() == 16 && label[4] == '-' && label[7] == '-' && label.substr(10) == "T00:00";
}

std::string dateText(std::string_view label, bool dropMidnight) {
  std::string text = shownText(label, 24);
  if (text.size() == 16 && text[4] == '-' && text[7] == '-' && text[10] == 'T' && text[13] == ':') {
    if (dropMidnight) return text.substr(0, 10);
    text[10] = ' ';
  }
  return text;
}

bool overlaps(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

Box textBox(double x, double y, std::string_view shown, double fontSizePx, std::string_view anchor) {
  const double width = textWidthPx(shown, fontSizePx);
  double left = x;
  if (anchor == "middle") left = x - width / 2;
  if (anchor == "end") left = x - width;
  return {left, y - 0.8 * fontSizePx, left + width, y + 0.25 * fontSizePx};
}

bool LabelSpace::isFree(const Box& box) const {
  for (const Box& b : boxes_) {
    if (overlaps(b, box)) return false;
  }
  return true;
}

bool LabelSpace::tryTake(const Box& box) {
  if (!isFree(box)) return false;
  boxes_.push_back(box);
  return true;
}

}  // namespace cometpos::chart
