/*
 * Keeps one shared descriptor under a mutex: LogStart swaps in a newly opened file and LogStop
 * empties it. Each writer builds a complete line, then appends it while holding the lock. Writes
 * made while no log is open are dropped silently.
 */
#include "EventLog.h"

#include "CallStack.h"
#include "Date.h"
#include "ErrorsPlatform.h"
#include "ErrorSettings.h"
#include "UniqueFd.h"
#include "MessageNames.h"
#include "SafeWriter.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace kx {
namespace {

std::mutex gMutex;
UniqueFd gLog;

void Write(const std::string& text) {
  std::lock_guard lock(gMutex);
  if (gLog) WriteAll(gLog.get(), text.data(), text.size());
}

std::string TimeText() {
  const time_t now = ::time(nullptr);
  tm local{};
  LocalTime(now, local);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace

bool LogStart(Window* owner) {
  const auto path = LogDir() / "VOLog.txt";
  // Opened before the lock is taken; on failure the log that is already open stays in place.
  UniqueFd fd(OpenForAppend(path.string().c_str()));
  if (!fd) {
    BoxError(owner, "Error Create / Open file VOLog.txt !");
    return false;
  }
  std::lock_guard lock(gMutex);
  gLog = std::move(fd);
  return true;
}

void LogStop() {
  std::lock_guard lock(gMutex);
  gLog.reset();
}

std::string MessageName(uint32_t message) {
  for (const MessageNameEntry& entry : kMessageNames)
    if (entry.number == message) return entry.name;
  // Numbers from kWmUser to kWmUser + 100 that are not in the table get a relative name, so 0x0401
  // gives WM_USER + 1. Anything else becomes ... followed by the decimal number.
  for (uint32_t n = 0; n <= 100; ++n)
    if (message == kWmUser + n) return "WM_USER + " + std::to_string(n);
  return "... " + std::to_string(message);
}

void LogEvent(uint32_t message) { Write(TimeText() + " " + MessageName(message) + "\r\n"); }

void LogRemark(std::string_view text) { Write(std::string(text) + "\r\n"); }

bool LogWriteLine(std::string_view text) {
  Write(std::string(text) + "\r\n");
  return true;
}

void LogCallStack() { Write(TimeText() + " \r\n" + CallStackEx(0) + "\r\n\r\n\r\n"); }

}  // namespace kx
