#pragma once
#include <string>
#include <variant>

#include "Date.h"

namespace kx {

// Field types of a record store, with the letters they are known by.
enum class FieldType : char { Character = 'C', Number = 'N', Date = 'D' };

struct FieldSpec {
  std::string name;
  FieldType type = FieldType::Character;
  int width = 10;     // characters for "C"; total digits and signs for "N"
  int decimals = 0;   // "N" only
};

// One field's value; the alternative always matches the field's type.
using FieldValue = std::variant<std::string, double, kx::Date>;

// The value of a fresh record: "", 0 or the empty date.
FieldValue EmptyValue(FieldType type);

// Three-way comparison of two values of the same field: numbers as numbers,
// dates as dates, text byte by byte (unsigned).
int CompareValues(const FieldValue& a, const FieldValue& b);

// The key expression under which a store orders its records by a field, and
// back; the field name is empty when the text is not such an expression.
std::string FieldKey(const std::string& fieldName);
std::string FieldOfKey(const std::string& key);

}  // namespace kx
