#pragma once
// A small JSON reader for the messages of the compositors' sockets (sway/i3 IPC, Hyprland's
// client list). They come from another process: nesting is limited, and anything that is not
// JSON gives no value at all.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv::linux_focus {

class JsonValue {
 public:
  using Array = std::vector<JsonValue>;
  using Object = std::map<std::string, JsonValue, std::less<>>;

  JsonValue() = default;
  explicit JsonValue(bool b) : value_(b) {}
  explicit JsonValue(double n) : value_(n) {}
  explicit JsonValue(std::string s) : value_(std::move(s)) {}
  explicit JsonValue(Array a) : value_(std::make_shared<Array>(std::move(a))) {}
  explicit JsonValue(Object o) : value_(std::make_shared<Object>(std::move(o))) {}

  [[nodiscard]] bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
  [[nodiscard]] const std::string* String() const { return std::get_if<std::string>(&value_); }
  [[nodiscard]] std::optional<double> Number() const;
  [[nodiscard]] std::optional<bool> Bool() const;
  [[nodiscard]] const Array* AsArray() const;
  [[nodiscard]] const Object* AsObject() const;
  // A member of an object; nullptr for a missing member or a value that is no object.
  [[nodiscard]] const JsonValue* Member(std::string_view name) const;
  // A member that holds an integer that fits an int.
  [[nodiscard]] std::optional<int> IntMember(std::string_view name) const;
  [[nodiscard]] std::string StringMember(std::string_view name) const;

  // Compact JSON text; parsing it gives an equal value.
  [[nodiscard]] std::string Text() const;
  friend bool operator==(const JsonValue& a, const JsonValue& b);

 private:
  std::variant<std::monostate, bool, double, std::string, std::shared_ptr<Array>,
               std::shared_ptr<Object>>
      value_;
};

inline constexpr int kMaxJsonDepth = 128;

// The whole text as one value (blanks around it allowed); none for anything else.
[[nodiscard]] std::optional<JsonValue> ParseJson(std::string_view text);

}  // namespace qv::linux_focus
