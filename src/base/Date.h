#pragma once
#include <compare>
#include <ctime>
#include <string>

namespace kx {

// A calendar date; the empty date (all zero) stands for "no date".
struct Date {
  int year = 0;
  int month = 0;
  int day = 0;

  bool IsEmpty() const { return year == 0 && month == 0 && day == 0; }
  // False for the empty date and for impossible dates such as 2023-02-30.
  bool IsValid() const;
  static Date Today();
  auto operator<=>(const Date&) const = default;
};

// The local calendar time of `t`, thread-safe; false when the system
// cannot tell.
bool LocalTime(std::time_t t, std::tm& out);

// The formatting conventions fixed at start-up: dates as DD/MM/YYYY, "," as
// decimal and "." as thousands separator. One routine for every conversion.
namespace fmt {
// "31/05/2024"; the empty date gives "  /  /    ".
std::string Date(const kx::Date& d);
// Number with grouped thousands and the given decimals: 1500.5, 2 -> "1.500,50".
std::string Number(double value, int decimals, bool groupThousands = true);
// Two-digit years belong to the century window starting in 1970.
int ExpandYear(int twoDigitYear);
}  // namespace fmt

}  // namespace kx
