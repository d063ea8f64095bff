#include "ErrorSettings.h"

#include "Paths.h"
#include "ReportValues.h"

#include <atomic>
#include <mutex>
#include <unistd.h>

namespace kx {
namespace {
std::atomic<bool> gGlobalError{false};
std::mutex gMutex;
std::string gErrorFile = "VOError.log";
std::string gRemark;
std::filesystem::path gLogDir;
}  // namespace

bool GlobalErrorGet() { return gGlobalError; }
bool GlobalErrorSet(bool value) {
  gGlobalError = value;
  return value;
}

std::string ErrorFileGet() {
  std::lock_guard lock(gMutex);
  return gErrorFile;
}
std::string ErrorFileSet(std::string name) {
  {
    std::lock_guard lock(gMutex);
    gErrorFile = std::move(name);
  }
  ReportValuesRefresh();
  return ErrorFileGet();
}

std::string ErrorRemarkGet() {
  std::lock_guard lock(gMutex);
  return gRemark;
}
std::string ErrorRemarkSet(std::string remark) {
  {
    std::lock_guard lock(gMutex);
    gRemark = std::move(remark);
  }
  ReportValuesRefresh();
  return ErrorRemarkGet();
}

std::filesystem::path LogDirGet() {
  std::lock_guard lock(gMutex);
  return gLogDir;
}
std::filesystem::path LogDirSet(std::filesystem::path dir) {
  {
    std::lock_guard lock(gMutex);
    gLogDir = std::move(dir);
  }
  ReportValuesRefresh();
  return LogDirGet();
}

std::filesystem::path LogDir() {
  if (auto dir = LogDirGet(); !dir.empty()) return dir;
  auto programDir = ProgramDir();
  if (::access(programDir.c_str(), W_OK) == 0) return programDir;
  return KxHome();
}

std::filesystem::path ErrorLogPath() { return LogDir() / ErrorFileGet(); }

}  // namespace kx
