/*
 * Parses and prints JSON for the focus code. Reader walks the text once from a single position and
 * picks a parse by the first character of each value. It counts depth, bounded by kMaxJsonDepth,
 * as it descends, and accepts a document only when nothing but blanks follows the value. JsonValue
 * holds null, bool, double, string, or a shared array or object; its accessors give null or none
 * for the wrong kind. Text writes a value back out, with strings escaped by QuotedText.
 */
#include "platform/linux/json_value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/utf16.h"

namespace qv::linux_focus {
namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<JsonValue> Document() {
    auto value = Value(0);
    Blanks();
    // Any text after the value, as in "1 2", fails the whole document.
    if (!value || at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void Blanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }
  // Take skips blanks before its character, which is how whitespace between tokens is allowed.
  bool Take(char c) {
    Blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  // Word does not skip blanks itself; Value has already done so before calling it.
  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  std::optional<JsonValue> Value(int depth) {
    // Each object or array level adds one, so nesting deeper than kMaxJsonDepth fails instead of
    // recursing further.
    if (depth > kMaxJsonDepth) return std::nullopt;
    Blanks();
    if (at_ >= text_.size()) return std::nullopt;
    const char c = text_[at_];
    if (c == '{') return ObjectValue(depth);
    if (c == '[') return ArrayValue(depth);
    if (c == '"') {
      auto s = StringText();
      if (!s) return std::nullopt;
      return JsonValue(std::move(*s));
    }
    if (Word("null")) return JsonValue();
    if (Word("true")) return JsonValue(true);
    if (Word("false")) return JsonValue(false);
    return NumberValue();
  }

  std::optional<JsonValue> ObjectValue(int depth) {
    // Steps past the '{' that Value has already seen.
    ++at_;
    JsonValue::Object members;
    if (Take('}')) return JsonValue(std::move(members));
    do {
      Blanks();
      if (at_ >= text_.size() || text_[at_] != '"') return std::nullopt;
      auto name = StringText();
      if (!name || !Take(':')) return std::nullopt;
      auto value = Value(depth + 1);
      if (!value) return std::nullopt;
      // When a member name repeats, the later value replaces the earlier one.
      members.insert_or_assign(std::move(*name), std::move(*value));
    } while (Take(','));
    if (!Take('}')) return std::nullopt;
    return JsonValue(std::move(members));
  }

  std::optional<JsonValue> ArrayValue(int depth) {
    ++at_;
    JsonValue::Array items;
    // "[]" is accepted here; a trailing comma as in "[1,]" fails because Value then meets ']'.
    if (Take(']')) return JsonValue(std::move(items));
    do {
      auto value = Value(depth + 1);
      if (!value) return std::nullopt;
      items.push_back(std::move(*value));
    } while (Take(','));
    if (!Take(']')) return std::nullopt;
    return JsonValue(std::move(items));
  }

  std::optional<JsonValue> NumberValue() {
    const std::size_t start = at_;
    // An optional minus, then digits, an optional fraction and an optional exponent; "+1" and ".5"
    // fail because no digit comes first.
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    auto digits = [&] {
      const std::size_t from = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      return at_ > from;
    };
    if (!digits()) return std::nullopt;
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!digits()) return std::nullopt;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!digits()) return std::nullopt;
    }
    const std::string number(text_.substr(start, at_ - start));
    // Only text already checked by the grammar reaches strtod. A value beyond double's range, such
    // as 1e999, becomes infinity and is refused.
    const double value = std::strtod(number.c_str(), nullptr);
    if (!std::isfinite(value)) return std::nullopt;
    return JsonValue(value);
  }

  // Exactly four hex digits, either case: "00e9" gives 0xE9; fewer than four left, or any other
  // character, gives none.
  std::optional<unsigned> Hex4() {
    if (at_ + 4 > text_.size()) return std::nullopt;
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      value <<= 4;
      if (c >= '0' && c <= '9')
        value |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        value |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        value |= static_cast<unsigned>(c - 'A' + 10);
      else
        return std::nullopt;
    }
    return value;
  }

  // \\u escapes, surrogate pairs joined; a lone surrogate is refused.
  bool Escape(std::string& out) {
    if (at_ >= text_.size()) return false;
    const char c = text_[at_++];
    switch (c) {
      case '"':
        out += '"';
        return true;
      case '\\':
        out += '\\';
        return true;
      case '/':
        out += '/';
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    auto cp = Hex4();
    if (!cp || (*cp >= 0xDC00 && *cp <= 0xDFFF)) return false;
    if (*cp >= 0xD800 && *cp <= 0xDBFF) {
      if (!Word("\\u")) return false;
      const auto low = Hex4();
      if (!low || *low < 0xDC00 || *low > 0xDFFF) return false;
      cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
    }
    AppendUtf8(out, *cp);
    return true;
  }

  std::optional<std::string> StringText() {
    ++at_;  // the opening quote
    std::string out;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return out;
      // Control characters below 0x20 must appear escaped inside a string; an unescaped one fails
      // it.
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        out += c;
      } else if (!Escape(out)) {
        return std::nullopt;
      }
    }
    // The text ended before the closing quote.
    return std::nullopt;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

void QuotedText(std::string& out, const std::string& s) {
  out += '"';
  for (const char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace

std::optional<double> JsonValue::Number() const {
  if (const double* n = std::get_if<double>(&value_)) return *n;
  return std::nullopt;
}

std::optional<bool> JsonValue::Bool() const {
  if (const bool* b = std::get_if<bool>(&value_)) return *b;
  return std::nullopt;
}

const JsonValue::Array* JsonValue::AsArray() const {
  const auto* a = std::get_if<std::shared_ptr<Array>>(&value_);
  return a != nullptr ? a->get() : nullptr;
}

const JsonValue::Object* JsonValue::AsObject() const {
  const auto* o = std::get_if<std::shared_ptr<Object>>(&value_);
  return o != nullptr ? o->get() : nullptr;
}

const JsonValue* JsonValue::Member(std::string_view name) const {
  const Object* object = AsObject();
  if (object == nullptr) return nullptr;
  const auto it = object->find(name);
  return it == object->end() ? nullptr : &it->second;
}

std::optional<int> JsonValue::IntMember(std::string_view name) const {
  const JsonValue* member = Member(name);
  const auto n = member != nullptr ? member->Number() : std::nullopt;
  // Only whole numbers within int's range become ints; 3.5 or 3e10 give none.
  if (!n || *n != std::floor(*n) || *n < -2147483648.0 || *n > 2147483647.0) return std::nullopt;
  return static_cast<int>(*n);
}

std::string JsonValue::StringMember(std::string_view name) const {
  const JsonValue* member = Member(name);
  const std::string* s = member != nullptr ? member->String() : nullptr;
  // A missing member or one that is not a string reads as empty text, not as none.
  return s != nullptr ? *s : std::string();
}

std::string JsonValue::Text() const {
  std::string out;
  if (IsNull()) return "null";
  if (const auto b = Bool()) return *b ? "true" : "false";
  if (const auto n = Number()) {
    char buffer[32];
    // %.17g prints enough digits that parsing the text gives back the same double.
    std::snprintf(buffer, sizeof buffer, "%.17g", *n);
    return buffer;
  }
  if (const std::string* s = String()) {
    QuotedText(out, *s);
    return out;
  }
  if (const Array* a = AsArray()) {
    out += '[';
    for (std::size_t i = 0; i < a->size(); ++i) out += (i ? "," : "") + (*a)[i].Text();
    return out + ']';
  }
  // Reaching this point means the value is an object, the only kind left after the checks above.
  out += '{';
  bool first = true;
  for (const auto& [name, value] : *AsObject()) {
    if (!first) out += ',';
    first = false;
    QuotedText(out, name);
    out += ':' + value.Text();
  }
  return out + '}';
}

bool operator==(const JsonValue& a, const JsonValue& b) {
  if (a.value_.index() != b.value_.index()) return false;
  // Equal indexes mean b holds the same kind, so b.AsArray() is not null; arrays and objects
  // compare by contents, not by pointer.
  if (const JsonValue::Array* x = a.AsArray()) return *x == *b.AsArray();
  if (const JsonValue::Object* x = a.AsObject()) return *x == *b.AsObject();
  return a.value_ == b.value_;
}

std::optional<JsonValue> ParseJson(std::string_view text) {
  return Reader(text).Document();
}

}  // namespace qv::linux_focus
