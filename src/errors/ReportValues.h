#pragma once
#include <cstdint>

namespace kx {

// What a log record needs beyond the error itself, prepared on a normal
// thread so that a signal handler can write the record without allocating,
// locking or reading files.
struct ReportValues {
  char retBuild[256] = {};
  char runtime[160] = {};
  char computer[128] = {};
  char system[256] = {};
  char remark[1024] = {};
  char errorLogPath[4096] = {};
  // Offset of local time from UTC, in force from `from` on (seconds since
  // the epoch); the daylight-saving changes of the next two years.
  struct Shift {
    int64_t from;
    int64_t offset;
  };
  Shift shifts[8] = {};
  int shiftCount = 0;
};

// The values last prepared; never blocks.
const ReportValues& ReportValuesGet();
// Prepares them anew from the process-wide values and the error settings.
void ReportValuesRefresh();

// Local calendar time of `utcSeconds` by the prepared offsets.
struct LocalTime {
  int year, month, day, hour, minute, second;
};
LocalTime ToLocalTime(const ReportValues& values, int64_t utcSeconds);

}  // namespace kx
