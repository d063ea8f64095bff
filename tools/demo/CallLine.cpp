/*
 * Formats call records as fixed-column printer lines and reads such lines back. FormatCallLine
 * writes a dd/mm/yy date, a 12-hour time with AM/PM, a padded extension, line and number, the
 * duration as hh:mm'ss" and a right-aligned cost. ParseCallLine splits a line on whitespace into
 * seven words, checks each word with its own parser, stops at the first failure and says why.
 * Description names the kind of call from the number's prefix.
 */
#include "CallLine.h"

#include <cstdio>
#include <sstream>
#include <vector>

namespace kx::demo {
namespace {

constexpr const char* kOwnArea = "021";

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Callers check AllDigits first; this only folds decimal digits, so "07" gives 7.
int Number(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// dd/mm/yy; two-digit years from 1970 on.
bool ParseDate(std::string_view t, CallRecord& c) {
  if (t.size() != 8 || t[2] != '/' || t[5] != '/') return false;
  if (!AllDigits(t.substr(0, 2)) || !AllDigits(t.substr(3, 2)) || !AllDigits(t.substr(6, 2))) return false;
  c.day = Number(t.substr(0, 2));
  c.month = Number(t.substr(3, 2));
  const int yy = Number(t.substr(6, 2));
  // Pivot at 70: "24" reads as 2024 and "85" as 1985.
  c.year = yy < 70 ? 2000 + yy : 1900 + yy;
  // c is filled before the range check, and ParseCallLine discards it when this returns false.
  return c.month >= 1 && c.month <= 12 && c.day >= 1 && c.day <= DaysInMonth(c.year, c.month);
}

// hh:mmAM or hh:mmPM.
bool ParseTime(std::string_view t, CallRecord& c) {
  if (t.size() != 7 || t[2] != ':' || !AllDigits(t.substr(0, 2)) || !AllDigits(t.substr(3, 2))) return false;
  const int h = Number(t.substr(0, 2));
  const int m = Number(t.substr(3, 2));
  const std::string_view half = t.substr(5);
  if (h < 1 || h > 12 || m > 59 || (half != "AM" && half != "PM")) return false;
  // h % 12 folds 12 to 0 before the PM offset, so 12AM becomes hour 0 and 12PM becomes hour 12.
  c.hour = h % 12 + (half == "PM" ? 12 : 0);
  c.minute = m;
  return true;
}

// hh:mm'ss"
bool ParseDuration(std::string_view t, int& seconds) {
  if (t.size() != 9 || t[2] != ':' || t[5] != '\'' || t[8] != '"') return false;
  if (!AllDigits(t.substr(0, 2)) || !AllDigits(t.substr(3, 2)) || !AllDigits(t.substr(6, 2))) return false;
  const int m = Number(t.substr(3, 2));
  const int s = Number(t.substr(6, 2));
  if (m > 59 || s > 59) return false;
  // Hours are not capped, so up to 99 read back; DurationText writes hours modulo 100 to fit its
  // two digits.
  seconds = Number(t.substr(0, 2)) * 3600 + m * 60 + s;
  return true;
}

bool DialledNumber(std::string_view t) {
  if (t.empty() || t.size() > 30) return false;
  for (char c : t)
    if (!((c >= '0' && c <= '9') || c == '*' || c == '#')) return false;
  return true;
}

}  // namespace

std::string PageHeader() {
  return " Date     Time    Ext   CO  Dial Number              Duration      Cost";
}

std::string SeparatorLine() { return std::string(72, '-'); }

std::string DurationText(int seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d'%02d\"", seconds / 3600 % 100, seconds / 60 % 60, seconds % 60);
  return text;
}

std::string FormatCallLine(const CallRecord& c) {
  // Hour 0 prints as 12AM and hour 13 as 01PM.
  const int h12 = c.hour % 12 == 0 ? 12 : c.hour % 12;
  char text[160];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d%s %-5s %-3s %-24s %s %9lld", c.day, c.month,
                c.year % 100, h12, c.minute, c.hour < 12 ? "AM" : "PM", c.ext.c_str(), c.line.c_str(),
                c.number.c_str(), DurationText(c.durationSeconds).c_str(), static_cast<long long>(c.cost));
  return text;
}

std::optional<CallRecord> ParseCallLine(std::string_view text, std::string& why) {
  std::vector<std::string> t;
  std::istringstream in{std::string(text)};
  for (std::string word; in >> word;) t.push_back(word);
  // No column may contain spaces. The page header splits into eight words and the separator into
  // one, so both fail this count.
  if (t.size() != 7) {
    why = "expected 7 columns (date, time, extension, line, number, duration, cost), found " +
          std::to_string(t.size());
    return std::nullopt;
  }
  CallRecord c;
  if (!ParseDate(t[0], c)) why = "no date dd/mm/yy in '" + t[0] + "'";
  else if (!ParseTime(t[1], c)) why = "no time hh:mmAM/PM in '" + t[1] + "'";
  else if (!AllDigits(t[2]) || t[2].size() > 12) why = "no extension in '" + t[2] + "'";
  else if (!AllDigits(t[3]) || t[3].size() > 12) why = "no exchange line in '" + t[3] + "'";
  else if (!DialledNumber(t[4])) why = "no dialled number in '" + t[4] + "'";
  else if (!ParseDuration(t[5], c.durationSeconds)) why = "no duration hh:mm'ss\" in '" + t[5] + "'";
  else if (!AllDigits(t[6]) || t[6].size() > 12) why = "no cost in '" + t[6] + "'";
  else {
    c.ext = t[2];
    c.line = t[3];
    c.number = t[4];
    // The cost has at most 12 digits, well inside long long.
    c.cost = std::stoll(t[6]);
    return c;
  }
  return std::nullopt;
}

std::string Description(const std::string& number) {
  if (number.empty()) return "Lokal";
  // Order matters. "00" is tested before "08" and before the own-area and leading-zero checks, so
  // 00165… is international, 0812… mobile, 021… local and 022… long-distance; any number without a
  // leading 0 is local.
  if (number.rfind("00", 0) == 0) return "Internasional";
  if (number.rfind("08", 0) == 0) return "Seluler";
  if (number.rfind(kOwnArea, 0) == 0 || number[0] != '0') return "Lokal";
  return "Interlokal";
}

}  // namespace kx::demo
