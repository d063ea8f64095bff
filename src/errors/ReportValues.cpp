/*
 * Keeps two copies of ReportValues so that a signal handler can read a complete set while a normal
 * thread prepares the next. ReportValuesRefresh fills the inactive slot under a mutex and then
 * switches gActive to it; ReportValuesGet only loads gActive. ToLocalTime turns UTC seconds into a
 * local calendar time from the slot's offsets alone.
 */
#include "ReportValues.h"

#include "ErrorSettings.h"
#include "ErrorsPlatform.h"
#include "Process.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <string>

namespace kx {
namespace {

ReportValues gSlots[2];
std::atomic<int> gActive{0};
std::mutex gRefreshMutex;

void Copy(char* dst, size_t size, const std::string& src) {
  size_t n = src.size() < size - 1 ? src.size() : size - 1;
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

// The offset in force now and the changes of the next two years, each found
// by stepping a day at a time and narrowing down to the second.
void FillShifts(ReportValues& v) {
  const time_t now = ::time(nullptr);
  v.shifts[0] = {INT64_MIN, UtcOffsetAt(now)};
  v.shiftCount = 1;
  constexpr time_t kDay = 86400;
  time_t prev = now;
  // The scan stops after two 366-day spans or once all eight entries are used.
  for (time_t t = now + kDay; t < now + 2 * 366 * kDay && v.shiftCount < 8; t += kDay) {
    int64_t offset = UtcOffsetAt(t);
    if (offset != v.shifts[v.shiftCount - 1].offset) {
      time_t lo = prev, hi = t;  // offset changes in (lo, hi]
      // lo keeps the old offset and hi the new one; halving ends with hi as the first second of
      // the new offset.
      while (hi - lo > 1) {
        time_t mid = lo + (hi - lo) / 2;
        (UtcOffsetAt(mid) == offset ? hi : lo) = mid;
      }
      v.shifts[v.shiftCount++] = {hi, offset};
    }
    prev = t;
  }
}

// Rounds toward minus infinity: FloorDiv(-1, 86400) is -1, where -1 / 86400 is 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

const ReportValues& ReportValuesGet() { return gSlots[gActive.load()]; }

void ReportValuesRefresh() {
  std::lock_guard lock(gRefreshMutex);
  // Only the slot not being read is rewritten; the switch comes after every field is filled.
  const int next = 1 - gActive.load();
  ReportValues& v = gSlots[next];
  v = ReportValues{};
  Copy(v.retBuild, sizeof v.retBuild, Ret_Build());
  Copy(v.runtime, sizeof v.runtime, RuntimeText());
  Copy(v.computer, sizeof v.computer, ComputerName());
  Copy(v.system, sizeof v.system, SystemText());
  Copy(v.remark, sizeof v.remark, ErrorRemarkGet());
  Copy(v.errorLogPath, sizeof v.errorLogPath, ErrorLogPath().string());
  FillShifts(v);
  gActive = next;
}

LocalTime ToLocalTime(const ReportValues& values, int64_t utcSeconds) {
  int64_t offset = 0;
  // The shifts rise in `from`, so the last one reached wins; with shiftCount 0 the offset stays 0.
  for (int i = 0; i < values.shiftCount; ++i)
    if (utcSeconds >= values.shifts[i].from) offset = values.shifts[i].offset;
  const int64_t local = utcSeconds + offset;
  int64_t days = FloorDiv(local, 86400);
  // For local = -3600, days is -1 and secs 82800, so the hour is 23 of the day before.
  const int64_t secs = local - days * 86400;
  // Civil date from a day count (proleptic Gregorian calendar).
  days += 719468;
  const int64_t era = FloorDiv(days, 146097);
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yoe + era * 400 + (month <= 2);
  return LocalTime{static_cast<int>(year), static_cast<int>(month), static_cast<int>(day),
                   static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60)};
}

}  // namespace kx
