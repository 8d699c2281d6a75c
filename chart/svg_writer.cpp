/*
 * Builds an XML document by appending to one string. Start tags are written with their attributes,
 * each value formatted by its kind, and all text content passes through one sanitizing routine.
 * Opened elements are kept on a stack, so closing needs no name and the nesting stays balanced.
 * Finishing closes whatever is still open and hands the string over, so it comes last.
 */
#include "chart/svg_writer.h"

#include <charconv>
#include <cmath>

#include "text/utf8.h"

namespace cometpos::chart {

namespace {

// Walks the text one UTF-8 sequence at a time and hands the sink either the original bytes or a
// replacement. The flag adds the entities, so escaped and displayed text differ in nothing else.
template <class Sink>
void sanitize(std::string_view text, bool entities, Sink&& sink) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto [length, cp] = leadingUtf8Sequence(text.substr(i));
    // Length 0 marks bytes that do not decode; skipping just one lets reading resume at the next
    // valid character, and each skipped byte gives its own '?'.
    if (length == 0) {
      sink("?");
      ++i;
      continue;
    }
    if (cp == '\t' || cp == '\n' || cp == '\r') {
      sink(" ");
    } else if (cp < 0x20 || (cp >= 0x7f && cp <= 0x9f) || cp == 0xfffe || cp == 0xffff) {
      sink("?");
    } else if (entities && cp == '&') {
      sink("&amp;");
    } else if (entities && cp == '<') {
      sink("&lt;");
    } else if (entities && cp == '>') {
      sink("&gt;");
    } else if (entities && cp == '"') {
      sink("&quot;");
    } else if (entities && cp == '\'') {
      sink("&apos;");
    } else {
      sink(text.substr(i, length));
    }
    i += length;
  }
}

bool validName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == ':';
    if (!ok) return false;
  }
  return true;
}

void appendValue(std::string& out, const SvgValue& value) {
  switch (value.kind) {
    case SvgValue::Kind::Coordinate:
      appendCoordinate(out, value.number);
      break;
    case SvgValue::Kind::Exact:
      appendExactNumber(out, value.number);
      break;
    case SvgValue::Kind::Integer:
      out += std::to_string(value.integer);
      break;
    case SvgValue::Kind::Text:
      appendEscaped(out, value.text);
      break;
  }
}

void appendStart(std::string& out, std::string_view name, std::span<const SvgAttribute> attributes) {
  out += '<';
  out += name;
  for (const SvgAttribute& a : attributes) {
    if (!validName(a.name)) continue;
    out += ' ';
    out += a.name;
    out += "=\"";
    appendValue(out, a.value);
    out += '"';
  }
}

}  // namespace

void appendCoordinate(std::string& out, double value) {
  if (!std::isfinite(value)) value = 0;
  // Tenths as an integer: exact rounding, no "-0", no exponent.
  const double tenths = std::round(value * 10.0);
  // Below this bound a double holds whole numbers exactly and the cast to long long cannot
  // overflow; larger values take the general number format.
  if (std::fabs(tenths) >= 9e15) {
    appendExactNumber(out, value);
    return;
  }
  // For -12.34 the tenths are -123, written as a sign, 12 and 3: "-12.3". For -0.04 they round to
  // zero, the integer has no sign, and the result is "0".
  long long t = static_cast<long long>(tenths);
  if (t < 0) {
    out += '-';
    t = -t;
  }
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, t / 10);
  out.append(buffer, result.ptr);
  // A whole number is written without a decimal part, "12" and not "12.0".
  if (t % 10 != 0) {
    out += '.';
    out += static_cast<char>('0' + t % 10);
  }
}

void appendExactNumber(std::string& out, double value) {
  if (!std::isfinite(value)) value = 0;
  // Negative zero compares equal to 0, so this assignment drops its sign.
  if (value == 0) value = 0;  // no "-0"
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void appendEscaped(std::string& out, std::string_view text) {
  sanitize(text, true, [&](std::string_view piece) { out += piece; });
}

std::string displayText(std::string_view text) {
  std::string out;
  sanitize(text, false, [&](std::string_view piece) { out += piece; });
  return out;
}

void appendPoint(std::string& out, double x, double y) {
  if (!out.empty()) out += ' ';
  appendCoordinate(out, x);
  out += ',';
  appendCoordinate(out, y);
}

SvgWriter::SvgWriter() { out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"; }

void SvgWriter::open(std::string_view name, std::initializer_list<SvgAttribute> attributes) {
  open(name, std::span<const SvgAttribute>(attributes.begin(), attributes.size()));
}

void SvgWriter::open(std::string_view name, std::span<const SvgAttribute> attributes) {
  appendStart(out_, name, attributes);
  out_ += ">\n";
  // The name is copied, since the caller's view may be gone by the time the element is closed.
  openElements_.emplace_back(name);
}

void SvgWriter::empty(std::string_view name, std::initializer_list<SvgAttribute> attributes) {
  empty(name, std::span<const SvgAttribute>(attributes.begin(), attributes.size()));
}

void SvgWriter::empty(std::string_view name, std::span<const SvgAttribute> attributes) {
  appendStart(out_, name, attributes);
  out_ += "/>\n";
}

void SvgWriter::textElement(std::string_view name, std::initializer_list<SvgAttribute> attributes,
                            std::string_view text) {
  appendStart(out_, name, std::span<const SvgAttribute>(attributes.begin(), attributes.size()));
  out_ += '>';
  appendEscaped(out_, text);
  out_ += "</";
  out_ += name;
  out_ += ">\n";
}

void SvgWriter::close() {
  // A surplus close writes nothing and leaves the document as it is.
  if (openElements_.empty()) return;
  out_ += "</";
  out_ += openElements_.back();
  out_ += ">\n";
  openElements_.pop_back();
}

// The text is moved out, not copied, so the writer no longer holds the document afterwards; call
// this once, after the last element.
std::string SvgWriter::finish() {
  while (!openElements_.empty()) close();
  return std::move(out_);
}

}  // namespace cometpos::chart
