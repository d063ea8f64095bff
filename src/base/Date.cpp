/*
 * Checks dates, reads today's local date and formats dates and numbers in the fixed conventions.
 * The number text is built by hand from printf output: "," for decimals and "." for thousands,
 * without relying on a locale.
 */
#include "Date.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace kx {

bool Date::IsValid() const {
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int max = days[month - 1];
  // Gregorian leap rule: 2024 and 2000 allow a 29th of February, 1900 does not.
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) max = 29;
  return day <= max;
}

Date Date::Today() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  // When the local time cannot be told, the empty date is returned.
  if (!LocalTime(now, tm)) return {};
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

namespace fmt {

std::string Date(const kx::Date& d) {
  if (d.IsEmpty()) return "  /  /    ";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
  return buf;
}

std::string Number(double value, int decimals, bool groupThousands) {
  if (!std::isfinite(value)) return "*";
  if (decimals < 0) decimals = 0;
  // Sized for the value: a large one has hundreds of digits.
  const int size = std::snprintf(nullptr, 0, "%.*f", decimals, std::fabs(value));
  std::string digits(static_cast<size_t>(size > 0 ? size : 0), '\0');
  // One byte more than the digits makes room for the terminator that snprintf writes.
  std::snprintf(digits.data(), digits.size() + 1, "%.*f", decimals, std::fabs(value));
  std::string frac;
  if (auto dot = digits.find('.'); dot != std::string::npos) {
    frac = digits.substr(dot + 1);
    digits.resize(dot);
  }
  std::string out;
  int n = static_cast<int>(digits.size());
  // Tracing 1500.5 with 2 decimals: the digits are "1500" and the fraction is "50"; a dot goes
  // after "1", where three digits remain, giving "1.500,50".
  for (int i = 0; i < n; ++i) {
    out += digits[i];
    int left = n - i - 1;
    if (groupThousands && left > 0 && left % 3 == 0) out += '.';
  }
  if (!frac.empty()) out += "," + frac;
  // The sign is kept only if a non-zero digit survives rounding: -0.001 with 2 decimals gives
  // "0,00".
  bool negative = value < 0 && out.find_first_not_of("0.,") != std::string::npos;
  return negative ? "-" + out : out;
}

int ExpandYear(int y) {
  if (y >= 100) return y;
  // 69 becomes 2069 and 70 becomes 1970; years of 100 or more pass through unchanged.
  return y >= 70 ? 1900 + y : 2000 + y;
}

}  // namespace fmt
}  // namespace kx
