#include "chart/svg_writer.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace cometpos::chart {

namespace {

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 if it is
// not a valid, shortest-form encoding of a scalar value.
std::size_t utf8Sequence(std::string_view text, std::size_t i, std::uint32_t& codePoint) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  std::uint32_t minimum = 0;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, codePoint = lead & 0x1fu, minimum = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, codePoint = lead & 0x0fu, minimum = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, codePoint = lead & 0x07u, minimum = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xc0u) != 0x80u) return 0;
    codePoint = (codePoint << 6) | (byte(i + k) & 0x3fu);
  }
  if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff)) return 0;
  return length;
}

template <class Sink>
void sanitize(std::string_view text, bool entities, Sink&& sink) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::uint32_t cp = 0;
    const std::size_t length = utf8Sequence(text, i, cp);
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

void appendStart(std::string& out, std::string_view name, std::initializer_list<SvgAttribute> attributes) {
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
  if (std::fabs(tenths) >= 9e15) {
    appendExactNumber(out, value);
    return;
  }
  long long t = static_cast<long long>(tenths);
  if (t < 0) {
    out += '-';
    t = -t;
  }
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, t / 10);
  out.append(buffer, result.ptr);
  if (t % 10 != 0) {
    out += '.';
    out += static_cast<char>('0' + t % 10);
  }
}

void appendExactNumber(std::string& out, double value) {
  if (!std::isfinite(value)) value = 0;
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
  appendStart(out_, name, attributes);
  out_ += ">\n";
  openElements_.emplace_back(name);
}

void SvgWriter::empty(std::string_view name, std::initializer_list<SvgAttribute> attributes) {
  appendStart(out_, name, attributes);
  out_ += "/>\n";
}

void SvgWriter::textElement(std::string_view name, std::initializer_list<SvgAttribute> attributes,
                            std::string_view text) {
  appendStart(out_, name, attributes);
  out_ += '>';
  appendEscaped(out_, text);
  out_ += "</";
  out_ += name;
  out_ += ">\n";
}

void SvgWriter::close() {
  if (openElements_.empty()) return;
  out_ += "</";
  out_ += openElements_.back();
  out_ += ">\n";
  openElements_.pop_back();
}

std::string SvgWriter::finish() {
  while (!openElements_.empty()) close();
  return std::move(out_);
}

}  // namespace cometpos::chart
