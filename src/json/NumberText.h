#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "JSONUsual.h"

namespace kx {

// The number at the start of a text, read leniently: leading blanks, a sign,
// then either "0x" with hexadecimal digits or decimal digits with at most one
// "." and an exponent. Whatever follows is ignored ("12abc" gives 12) and a
// text without a number gives 0. Results beyond the range of a double are
// held at the largest finite one, so every number read can be written back.
struct LeadingNumber {
  double value = 0;
  // Digits after the "." when the number has no exponent; -1 with one.
  int decimals = 0;
  bool found = false;
};
LeadingNumber ReadLeadingNumber(std::string_view text);

// Truncates towards zero and holds the result within the 32-bit range
// (NaN gives 0).
std::int32_t ToInt32(double value);

// "." as decimal separator, no grouping, no blanks, the number's decimals.
std::string FormatFloat(const JSONFloat& number);

}  // namespace kx
