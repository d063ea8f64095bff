/*
 * Converts between text and numbers for the value model. ReadLeadingNumber scans a text by hand
 * for a sign, then either a hexadecimal number or a decimal one with an exponent, and records the
 * decimals it saw. Short plain integers take an exact path; everything else goes to from_chars.
 * ToInt32 clamps doubles into 32 bits. FormatFloat writes a JSONFloat either as the shortest exact
 * text or with its fixed decimals.
 */
#include "NumberText.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>

namespace kx {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Which way from_chars ran out of range: the decimal magnitude of the first
// significant digit plus the exponent tells overflow from underflow.
bool Overflows(std::string_view intPart, std::string_view fracPart, long exponent) {
  // Magnitude is the number of integer digits, or minus the zeros before the first nonzero
  // fraction digit. Examples: "12e400" gives 2 + 400 > 0, so overflow; "0.00012e-400" gives -3 -
  // 400, so underflow.
  long magnitude = 0;
  std::size_t lead = intPart.find_first_not_of('0');
  if (lead != std::string_view::npos) {
    magnitude = static_cast<long>(intPart.size() - lead);
  } else {
    std::size_t nz = fracPart.find_first_not_of('0');
    // A number made only of zeros cannot be out of range.
    if (nz == std::string_view::npos) return false;
    magnitude = -static_cast<long>(nz);
  }
  return magnitude + exponent > 0;
}

}  // namespace

LeadingNumber ReadLeadingNumber(std::string_view s) {
  LeadingNumber out;
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  // The sign applies to both the hexadecimal and the decimal form.
  if (i < n && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';

  // A hexadecimal digit must follow "0x". Otherwise "0xZ" reads as the decimal 0, and everything
  // from "x" on is ignored.
  if (i + 2 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') && HexDigit(s[i + 2]) >= 0) {
    double v = 0;
    // Accumulates in a double, so long hex texts lose their low digits instead of wrapping.
    // Infinity is held at DBL_MAX, and decimals stays 0.
    for (i += 2; i < n && HexDigit(s[i]) >= 0; ++i) v = v * 16 + HexDigit(s[i]);
    out.value = negative ? -std::min(v, DBL_MAX) : std::min(v, DBL_MAX);
    out.found = true;
    return out;
  }

  const std::size_t intStart = i;
  std::uint64_t small = 0;
  while (i < n && IsDigit(s[i])) small = small * 10 + static_cast<unsigned>(s[i++] - '0');
  const std::string_view intPart = s.substr(intStart, i - intStart);
  std::string_view fracPart;
  if (i < n && s[i] == '.') {
    const std::size_t fracStart = ++i;
    while (i < n && IsDigit(s[i])) ++i;
    fracPart = s.substr(fracStart, i - fracStart);
  }
  // Digits on either side of the "." are enough (".5", "5."). A lone sign or "." gives found false
  // and 0.
  if (intPart.empty() && fracPart.empty()) return out;
  out.found = true;

  long exponent = 0;
  bool hasExponent = false;
  // An "e" with no digits after it is not consumed, so "12e" reads as 12.
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    bool expNegative = false;
    if (j < n && (s[j] == '-' || s[j] == '+')) expNegative = s[j++] == '-';
    if (j < n && IsDigit(s[j])) {
      hasExponent = true;
      // The cap keeps the long from overflowing; an exponent that large is far outside the range
      // of a double anyway.
      for (; j < n && IsDigit(s[j]); ++j) exponent = std::min(exponent * 10 + (s[j] - '0'), 100000L);
      if (expNegative) exponent = -exponent;
      i = j;
    }
  }
  // For example, "12.50" gives 2 and "1.5e3" gives -1.
  out.decimals = hasExponent ? -1 : static_cast<int>(std::min<std::size_t>(fracPart.size(), INT32_MAX));

  double v = 0;
  if (!hasExponent && fracPart.empty() && intPart.size() <= 19) {
    v = static_cast<double>(small);  // plain integers: the common case
  } else {
    // The text starts after the sign, because the sign is applied separately below.
    auto r = std::from_chars(s.data() + intStart, s.data() + i, v, std::chars_format::general);
    // Out of range, the result is set by direction: DBL_MAX for overflow, 0 for underflow.
    if (r.ec == std::errc::result_out_of_range) v = Overflows(intPart, fracPart, exponent) ? DBL_MAX : 0.0;
  }
  out.value = negative ? -v : v;
  return out;
}

std::int32_t ToInt32(double value) {
  if (std::isnan(value)) return 0;
  // The 32-bit limits are exact doubles. So 3e10 and infinity give INT32_MAX, and -2.7 truncates
  // to -2.
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::string FormatFloat(const JSONFloat& number) {
  // Wide enough for every double in fixed notation with the digits that
  // give it back exactly, and for rounding to fewer decimals than that.
  char buf[1100];
  const double v = number.value == 0 ? 0.0 : number.value;  // no negative zero
  // Non-finite values and computed numbers get the shortest text that reads back as the same
  // double.
  if (number.decimals < 0 || !std::isfinite(v)) {
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
  }
  // Without a precision, fixed notation gives the exact shortest digits; these are then padded or
  // rounded to the wanted count. For example, {1.0, 2}: "1" gets "." and "00", giving "1.00";
  // {3.14159, 2} is rounded to "3.14".
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  std::string text(buf, r.ptr);
  const std::size_t dot = text.find('.');
  const std::size_t have = dot == std::string::npos ? 0 : text.size() - dot - 1;
  const std::size_t want = static_cast<std::size_t>(number.decimals);
  if (have < want) {
    if (dot == std::string::npos) text += '.';
    text.append(want - have, '0');
  } else if (have > want) {
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, number.decimals);
    text.assign(buf, r.ptr);
  }
  // Rounded to zero: no "-0" either, it would read back as the integer 0.
  if (text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
  return text;
}

}  // namespace kx
