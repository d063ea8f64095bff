#include "UploadReport.h"

#include <cstdio>

#include "Date.h"

namespace kx {

std::string UploadFailureReport(std::string_view reason, std::string_view answer, std::time_t when) {
  // Date and time from one reading of the clock, so midnight cannot split them.
  std::tm tm{};
  LocalTime(when, tm);
  char time[16];
  std::snprintf(time, sizeof time, " %02d:%02d:%02d\r\n", tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::string report = fmt::Date({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday}) + time;
  report.reserve(report.size() + reason.size() + 2 + answer.size());
  report += reason;
  report += "\r\n";
  report += answer;
  return report;
}

}  // namespace kx
