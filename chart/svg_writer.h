#pragma once
// A small SVG (XML) writer into a std::string: elements, attributes and
// text, with every text escaped and made valid UTF-8. No file I/O: the
// caller writes the string where it wants.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cometpos::chart {

// Appends a coordinate rounded to 0.1 (px), locale-independent
// (std::to_chars): "12.3", "-4", never "-0" or an exponent. A non-finite
// value is written as 0.
void appendCoordinate(std::string& out, double value);

// Appends a number with the shortest text that reads back to the same
// double (std::to_chars), for data attributes a reader computes with.
void appendExactNumber(std::string& out, double value);

// Appends untrusted text for XML character data or an attribute value:
// & < > " ' become entities; tab, line feed and carriage return become a
// space; other C0 and C1 control characters, DEL, bytes that are not valid
// UTF-8 (overlong forms, surrogates, beyond U+10FFFF) and the non-characters
// U+FFFE / U+FFFF become '?'.
void appendEscaped(std::string& out, std::string_view text);

// The text as it will be shown (same replacements as appendEscaped, no
// entities): for measuring and for tests.
std::string displayText(std::string_view text);

// An attribute value: a coordinate (0.1 px), an exact number, an integer or
// a text (escaped). A text value refers to the caller's characters: build
// it within the call that writes it.
struct SvgValue {
  enum class Kind { Coordinate, Exact, Integer, Text } kind;
  double number = 0;
  long long integer = 0;
  std::string_view text;

  SvgValue(double v) : kind(Kind::Coordinate), number(v) {}
  SvgValue(int v) : kind(Kind::Integer), integer(v) {}
  SvgValue(std::string_view v) : kind(Kind::Text), text(v) {}
  SvgValue(const char* v) : kind(Kind::Text), text(v) {}
  SvgValue(const std::string& v) : kind(Kind::Text), text(v) {}
  static SvgValue exact(double v) {
    SvgValue value(v);
    value.kind = Kind::Exact;
    return value;
  }
};

// name="value"; names are the program's own constants (letters, digits,
// '-', '_', ':'); an attribute with any other name is left out.
struct SvgAttribute {
  std::string_view name;
  SvgValue value;
};

class SvgWriter {
 public:
  // Starts the document with the XML declaration.
  SvgWriter();

  // <name a="..." ...>, closed later by close().
  void open(std::string_view name, std::initializer_list<SvgAttribute> attributes = {});
  // The same with a list made at run time.
  void open(std::string_view name, std::span<const SvgAttribute> attributes);
  // <name a="..." .../>
  void empty(std::string_view name, std::initializer_list<SvgAttribute> attributes = {});
  // The same with a list made at run time.
  void empty(std::string_view name, std::span<const SvgAttribute> attributes);
  // <name a="...">text</name>
  void textElement(std::string_view name, std::initializer_list<SvgAttribute> attributes,
                   std::string_view text);
  // Closes the innermost open element.
  void close();

  // Closes every open element and returns the document.
  std::string finish();

 private:
  std::string out_;
  std::vector<std::string> openElements_;
};

// Appends "x,y" (0.1 px each) to a polyline's points or a path's data,
// with a space before it unless out is empty.
void appendPoint(std::string& out, double x, double y);

}  // namespace cometpos::chart
