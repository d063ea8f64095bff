/*
 * Keeps the process-wide error settings: the global-error flag is atomic, and the strings and the
 * folder share one mutex. Each setter stores under the lock, then calls ReportValuesRefresh, and
 * returns a second locked read of the slot.
 */
#include "ErrorSettings.h"

#include "Paths.h"
#include "ReportValues.h"

#include <atomic>
#include <mutex>

#include "ErrorsPlatform.h"

namespace kx {
namespace {
std::atomic<bool> gGlobalError{false};
std::mutex gMutex;
std::string gErrorFile = "VOError.log";
std::string gRemark;
std::filesystem::path gLogDir;

template <class T>
T Load(const T& slot) {
  std::lock_guard lock(gMutex);
  return slot;
}

// A crash report reads a prepared copy: every change prepares it anew.
template <class T>
T Store(T& slot, T value) {
  {
    std::lock_guard lock(gMutex);
    slot = std::move(value);
  }
  // Called after the lock is released; the value returned is read again and is not simply the
  // argument.
  ReportValuesRefresh();
  return Load(slot);
}
}  // namespace

bool GlobalErrorGet() { return gGlobalError; }
bool GlobalErrorSet(bool value) {
  gGlobalError = value;
  return value;
}

std::string ErrorFileGet() { return Load(gErrorFile); }
std::string ErrorFileSet(std::string name) { return Store(gErrorFile, std::move(name)); }
std::string ErrorRemarkGet() { return Load(gRemark); }
std::string ErrorRemarkSet(std::string remark) { return Store(gRemark, std::move(remark)); }
std::filesystem::path LogDirGet() { return Load(gLogDir); }
std::filesystem::path LogDirSet(std::filesystem::path dir) { return Store(gLogDir, std::move(dir)); }

std::filesystem::path LogDir() {
  // An explicitly set folder wins, then the program's folder if it is writable, then KxHome().
  if (auto dir = LogDirGet(); !dir.empty()) return dir;
  auto programDir = ProgramDir();
  if (IsWritableFolder(programDir)) return programDir;
  return KxHome();
}

std::filesystem::path ErrorLogPath() { return LogDir() / ErrorFileGet(); }

}  // namespace kx
