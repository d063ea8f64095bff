/*
 * Supplies the empty value for each field type, a three-way comparison of values, and the
 * conversion between a field name and its key expression.
 */
#include "Field.h"

namespace kx {

FieldValue EmptyValue(FieldType type) {
  switch (type) {
    case FieldType::Number: return 0.0;
    case FieldType::Date: return kx::Date{};
    case FieldType::Character: break;
  }
  return std::string();
}

int CompareValues(const FieldValue& a, const FieldValue& b) {
  // Values of different alternatives order by variant index: text before numbers before dates.
  if (a.index() != b.index()) return a.index() < b.index() ? -1 : 1;
  if (auto* x = std::get_if<double>(&a)) {
    double y = std::get<double>(b);
    return *x < y ? -1 : (y < *x ? 1 : 0);
  }
  if (auto* x = std::get_if<kx::Date>(&a)) {
    auto c = *x <=> std::get<kx::Date>(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  int c = std::get<std::string>(a).compare(std::get<std::string>(b));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

namespace {
constexpr const char* kKeyHead = "Server:FieldGet(\"";
constexpr const char* kKeyTail = "\")";
}  // namespace

// FieldKey("BACA") gives Server:FieldGet("BACA"), which FieldOfKey turns back into BACA.
std::string FieldKey(const std::string& fieldName) { return kKeyHead + fieldName + kKeyTail; }

std::string FieldOfKey(const std::string& key) {
  const std::string head = kKeyHead, tail = kKeyTail;
  // A key no longer than head plus tail holds no name, so an empty name is refused, as is one
  // holding a quote.
  if (key.size() <= head.size() + tail.size()) return {};
  if (key.compare(0, head.size(), head) != 0) return {};
  if (key.compare(key.size() - tail.size(), tail.size(), tail) != 0) return {};
  std::string name = key.substr(head.size(), key.size() - head.size() - tail.size());
  if (name.find('"') != std::string::npos) return {};
  return name;
}

}  // namespace kx
