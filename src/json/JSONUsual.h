#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "Date.h"
#include "JSONNode.h"

namespace kx {

class JSONGraph;

// A floating-point number with the decimals it is shown with: a number read
// from the text 12.50 keeps its two decimals. Decimals below 0 mean "as
// few digits as give the number back exactly" (numbers computed by a caller).
struct JSONFloat {
  double value = 0;
  int decimals = -1;
  friend bool operator==(const JSONFloat&, const JSONFloat&) = default;
};

// The dynamic value handed to and returned by the value model: nothing,
// a boolean, a 32-bit integer, a floating-point number, a date, a text, or a
// reference to an object, an array or a value. Each constructor picks one
// kind exactly, so a text literal never turns into a boolean.
class JSONUsual {
 public:
  using Storage = std::variant<std::monostate, bool, std::int32_t, JSONFloat, Date, std::string, JSONObjectRef,
                               JSONArrayRef, JSONValueRef>;

  JSONUsual() = default;
  JSONUsual(bool v) : v_(v) {}
  JSONUsual(std::int32_t v) : v_(v) {}
  JSONUsual(double v) : v_(JSONFloat{v, -1}) {}
  JSONUsual(JSONFloat v) : v_(v) {}
  JSONUsual(const Date& v) : v_(v) {}
  JSONUsual(std::string v) : v_(std::move(v)) {}
  JSONUsual(std::string_view v) : v_(std::string(v)) {}
  JSONUsual(const char* v) : v_(std::string(v)) {}
  JSONUsual(JSONObjectRef v) : v_(std::move(v)) {}
  JSONUsual(JSONArrayRef v) : v_(std::move(v)) {}
  JSONUsual(JSONValueRef v) : v_(std::move(v)) {}

  // True when no value at all is held (also what a missing member reads as).
  bool IsEmpty() const { return std::holds_alternative<std::monostate>(v_); }
  template <class T>
  bool Is() const {
    return std::holds_alternative<T>(v_);
  }
  // The held value of kind T, or nullptr when another kind is held.
  template <class T>
  const T* Get() const {
    return std::get_if<T>(&v_);
  }
  const Storage& Value() const { return v_; }
  friend bool operator==(const JSONUsual&, const JSONUsual&) = default;

 private:
  friend class JSONGraph;
  Storage v_;
};

}  // namespace kx
