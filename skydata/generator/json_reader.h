#pragma once
// The sky-data generator's JSON: a strict reader of untrusted text with
// bounds on nesting and on the number of values, which reads a large GeoJSON
// file one feature at a time.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "input_text.h"

namespace skydata_generator {

struct Json {
  enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
  double number = 0;
  std::string string;
  std::vector<Json> items;
  std::vector<std::string> keys;  // an object's members: keys[i] names values[i]
  std::vector<Json> values;

  const Json* member(std::string_view key) const {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == key) return &values[i];
    }
    return nullptr;
  }
};

// A strict JSON reader with bounds on nesting and on the number of values.
class JsonReader {
 public:
  JsonReader(std::string_view text, std::string path) : text_(text), path_(std::move(path)) {}

  Json document() {
    Json value = parseValue(0);
    skipSpace();
    if (pos_ != text_.size()) fail("text after the document");
    return value;
  }

  // A GeoJSON FeatureCollection one feature at a time, so that a large file
  // never stands in memory as a whole tree: visit(feature) for each element
  // of the top object's "features" array; the other members are read and
  // dropped.
  template <class Visit>
  void eachFeature(Visit&& visit) {
    bool seen = false;
    topObject([&](const std::string& key) {
      if (key != "features") return false;
      if (seen) fail("two feature arrays");
      seen = true;
      if (!consume('[')) fail("expected the features array");
      if (consume(']')) return true;
      do {
        visit(parseValue(2));
      } while (consume(','));
      if (!consume(']')) fail("expected ']'");
      return true;
    });
    if (!seen) fail("no features");
  }

  // The top object's members one at a time: visit(key, value).
  template <class Visit>
  void eachMember(Visit&& visit) {
    topObject([&](const std::string& key) {
      visit(key, parseValue(1));
      return true;
    });
  }

 private:
  // The top object: member(key) reads the member's value and returns true,
  // or returns false to have it read and dropped.
  template <class Member>
  void topObject(Member&& member) {
    if (!consume('{')) fail("expected an object");
    ++values_;
    if (!consume('}')) {
      do {
        skipSpace();
        const std::string key = parseString();
        if (!consume(':')) fail("expected ':'");
        if (!member(key)) parseValue(1);
      } while (consume(','));
      if (!consume('}')) fail("expected '}'");
    }
    skipSpace();
    if (pos_ != text_.size()) fail("text after the document");
  }

  static constexpr int kMaxDepth = 32;
  static constexpr std::size_t kMaxValues = 2'000'000;

  [[noreturn]] void fail(const std::string& what) const {
    throw InputError(path_ + ": offset " + std::to_string(pos_) + ": " + what);
  }
  void skipSpace() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t')) {
      ++pos_;
    }
  }
  bool consume(char c) {
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  Json parseValue(int depth) {
    if (depth > kMaxDepth) fail("nested too deeply");
    if (++values_ > kMaxValues) fail("too many values");
    skipSpace();
    if (pos_ >= text_.size()) fail("unexpected end");
    Json value;
    const char c = text_[pos_];
    if (c == '{') {
      ++pos_;
      value.kind = Json::Kind::Object;
      if (consume('}')) return value;
      do {
        skipSpace();
        std::string key = parseString();
        if (!consume(':')) fail("expected ':'");
        value.keys.push_back(std::move(key));
        value.values.push_back(parseValue(depth + 1));
      } while (consume(','));
      if (!consume('}')) fail("expected '}'");
    } else if (c == '[') {
      ++pos_;
      value.kind = Json::Kind::Array;
      if (consume(']')) return value;
      do {
        value.items.push_back(parseValue(depth + 1));
      } while (consume(','));
      if (!consume(']')) fail("expected ']'");
    } else if (c == '"') {
      value.kind = Json::Kind::String;
      value.string = parseString();
    } else if (text_.substr(pos_, 4) == "true" || text_.substr(pos_, 4) == "null") {
      value.kind = text_[pos_] == 't' ? Json::Kind::Bool : Json::Kind::Null;
      pos_ += 4;
    } else if (text_.substr(pos_, 5) == "false") {
      value.kind = Json::Kind::Bool;
      pos_ += 5;
    } else {
      std::size_t end = pos_;
      while (end < text_.size() && end - pos_ < 40 &&
             (std::isdigit(static_cast<unsigned char>(text_[end])) || text_[end] == '-' ||
              text_[end] == '+' || text_[end] == '.' || text_[end] == 'e' || text_[end] == 'E')) {
        ++end;
      }
      const auto parsed = parseNumber(text_.substr(pos_, end - pos_));
      if (!parsed) fail("bad value");
      value.kind = Json::Kind::Number;
      value.number = *parsed;
      pos_ = end;
    }
    return value;
  }
  // Strings keep their escapes undecoded except \" and \\; the tables only
  // take plain ASCII names from them.
  std::string parseString() {
    if (pos_ >= text_.size() || text_[pos_] != '"') fail("expected a string");
    ++pos_;
    std::string s;
    while (true) {
      if (pos_ >= text_.size()) fail("unterminated string");
      const char c = text_[pos_++];
      if (c == '"') break;
      if (static_cast<unsigned char>(c) < 0x20) fail("control character in a string");
      if (c == '\\') {
        if (pos_ >= text_.size()) fail("unterminated string");
        const char e = text_[pos_++];
        if (e == '"' || e == '\\' || e == '/') {
          s += e;
        } else {
          s += '\\';
          s += e;
        }
      } else {
        s += c;
      }
      if (s.size() > 4096) fail("string too long");
    }
    return s;
  }

  std::string_view text_;
  std::string path_;
  std::size_t pos_ = 0;
  std::size_t values_ = 0;
};

inline const Json& require(const Json* value, Json::Kind kind, const std::string& path, const char* what) {
  if (value == nullptr || value->kind != kind) throw InputError(path + ": expected " + what);
  return *value;
}

}  // namespace skydata_generator
