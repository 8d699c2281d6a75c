/*
 * Shortens and measures label texts and records which page area is already covered, so that labels
 * can be placed clear of one another. A text's width is estimated from its characters, the width
 * gives a Box, and the Box is tested against a LabelSpace. There each box is stored once in
 * boxes_, and its index goes either into byCell_ under every cell it touches or into large_;
 * queries consult both. Boxes are added but never removed, so the order in which callers take them
 * decides which labels find room.
 */
#include "chart/chart_text.h"

#include <algorithm>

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
    // Counts only bytes that start a character, so the cut never splits a UTF-8 sequence. With a
    // limit of 24 the loop stops at the 22nd character, and 21 plus the three dots make 24.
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
  // A value that would round to zero loses its sign here: with one decimal, -0.04 is below 0.05
  // and gives "0.0".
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
    // The time itself is not examined, so the caller must decide whether it may be dropped.
    if (dropMidnight) return text.substr(0, 10);
    text[10] = ' ';
  }
  return text;
}

bool overlaps(const Box& a, const Box& b) {
  // The comparisons are strict: boxes that merely share an edge do not overlap.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

Box textBox(double x, double y, std::string_view shown, double fontSizePx, std::string_view anchor) {
  const double width = textWidthPx(shown, fontSizePx);
  double left = x;
  if (anchor == "middle") left = x - width / 2;
  if (anchor == "end") left = x - width;
  return {left, y - 0.8 * fontSizePx, left + width, y + 0.25 * fontSizePx};
}

// At 10 px, "M31" adds 0.99 + 0.64 + 0.64 = 2.27 em, a width of 22.7 px.
Box labelTextBox(double x, double y, std::string_view shown, double fontSizePx, std::string_view anchor) {
  double em = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(shown[i]);
    if (c >= 0x80) {
      if ((c & 0xC0) != 0x80) em += 0.72;  // the first byte of a character beyond ASCII
      continue;
    }
    if (c >= '0' && c <= '9') {
      em += 0.64;
    } else if (c >= 'A' && c <= 'Z') {
      em += c == 'I' || c == 'J' ? 0.40 : c == 'M' || c == 'W' ? 0.99 : 0.78;
    } else if (c == 'i' || c == 'l' || c == 'j') {
      em += 0.30;
    } else if (c == 'f' || c == 't' || c == 'r') {
      em += 0.42;
    } else if (c == 'm' || c == 'w') {
      em += 0.98;
    } else if (c >= 'a' && c <= 'z') {
      em += 0.63;
    } else if (c == ' ' || c == '.' || c == ',' || c == ':' || c == ';') {
      em += 0.34;
    } else {
      em += 0.62;
    }
  }
  const double width = em * fontSizePx;
  double left = x;
  if (anchor == "middle") left = x - width / 2;
  if (anchor == "end") left = x - width;
  return {left, y - 0.93 * fontSizePx, left + width, y + 0.24 * fontSizePx};
}

std::optional<LabelSpace::Cells> LabelSpace::cellsOf(const Box& box) {
  const double left = std::floor(box.left / kCellPx), right = std::floor(box.right / kCellPx);
  const double top = std::floor(box.top / kCellPx), bottom = std::floor(box.bottom / kCellPx);
  // Written as a negated conjunction so that a NaN edge also ends here, before the casts to long.
  if (!(right - left <= 64 && bottom - top <= 64 && std::fabs(left) < 1e6 && std::fabs(right) < 1e6 &&
        std::fabs(top) < 1e6 && std::fabs(bottom) < 1e6)) {
    return std::nullopt;
  }
  return Cells{static_cast<long>(left), static_cast<long>(top), static_cast<long>(right), static_cast<long>(bottom)};
}

bool LabelSpace::isFree(const Box& box) const {
  for (const std::size_t i : large_) {
    if (overlaps(boxes_[i], box)) return false;
  }
  const std::optional<Cells> cells = cellsOf(box);
  // A box without cells cannot be looked up by cell, so it is compared with every stored box.
  if (!cells) {
    for (const Box& b : boxes_) {
      if (overlaps(b, box)) return false;
    }
    return true;
  }
  for (long y = cells->top; y <= cells->bottom; ++y) {
    for (long x = cells->left; x <= cells->right; ++x) {
      // Since cellsOf keeps |x| below 1e6, rows 4000000 apart cannot share a key; column 2 of row
      // 1 is 4000002. take() must build the same key.
      const auto found = byCell_.find(static_cast<long long>(y) * 4000000 + x);
      if (found == byCell_.end()) continue;
      for (const std::size_t i : found->second) {
        if (overlaps(boxes_[i], box)) return false;
      }
    }
  }
  return true;
}

std::size_t LabelSpace::overlapCount(const Box& box) const {
  std::vector<std::size_t> found;
  for (const std::size_t i : large_) {
    if (overlaps(boxes_[i], box)) found.push_back(i);
  }
  const std::optional<Cells> cells = cellsOf(box);
  if (!cells) {
    // The full scan below meets the large boxes again, so the earlier hits are dropped.
    found.clear();
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
      if (overlaps(boxes_[i], box)) found.push_back(i);
    }
    return found.size();
  }
  for (long y = cells->top; y <= cells->bottom; ++y) {
    for (long x = cells->left; x <= cells->right; ++x) {
      const auto inCell = byCell_.find(static_cast<long long>(y) * 4000000 + x);
      if (inCell == byCell_.end()) continue;
      for (const std::size_t i : inCell->second) {
        if (overlaps(boxes_[i], box)) found.push_back(i);
      }
    }
  }
  // A box touching several of the searched cells was found once in each; sorting brings equal
  // indices together so that each counts once.
  std::sort(found.begin(), found.end());
  return static_cast<std::size_t>(std::unique(found.begin(), found.end()) - found.begin());
}

// Does not check for overlap, so boxes that must be reserved regardless can be taken directly.
void LabelSpace::take(const Box& box) {
  const std::size_t index = boxes_.size();
  boxes_.push_back(box);
  const std::optional<Cells> cells = cellsOf(box);
  if (!cells) {
    large_.push_back(index);
    return;
  }
  for (long y = cells->top; y <= cells->bottom; ++y) {
    for (long x = cells->left; x <= cells->right; ++x) byCell_[static_cast<long long>(y) * 4000000 + x].push_back(index);
  }
}

bool LabelSpace::tryTake(const Box& box) {
  if (!isFree(box)) return false;
  take(box);
  return true;
}

}  // namespace cometpos::chart
