#pragma once
#include <concepts>
#include <cstdint>
#include <string>
#include <variant>

namespace kx {

// The value of a control or of a list item: none, a number or a text.
class ControlValue {
 public:
  ControlValue() = default;
  template <std::integral N>
    requires(!std::same_as<N, bool> && !std::same_as<N, char>)
  ControlValue(N number) : v_(static_cast<int64_t>(number)) {}
  ControlValue(std::string text) : v_(std::move(text)) {}
  ControlValue(const char* text) : v_(std::string(text)) {}

  bool IsNone() const { return std::holds_alternative<std::monostate>(v_); }
  bool IsNumber() const { return std::holds_alternative<int64_t>(v_); }
  bool IsText() const { return std::holds_alternative<std::string>(v_); }

  // 0 unless a number.
  int64_t AsNumber() const { return IsNumber() ? std::get<int64_t>(v_) : 0; }
  // Empty unless a text.
  std::string AsText() const { return IsText() ? std::get<std::string>(v_) : std::string(); }

  // A number never equals a text, even "9600" and 9600.
  bool operator==(const ControlValue&) const = default;

 private:
  std::variant<std::monostate, int64_t, std::string> v_;
};

}  // namespace kx
