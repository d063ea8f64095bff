/*
 * Keeps process-wide name, release and language. Name and release are strings behind one mutex and
 * returned as copies, so a reader never sees a half-written value; the language is an atomic. Each
 * setter returns the value now in force. Ret_Build and BuildReleaseText assemble display text from
 * these values and fixed numbers.
 */
#include "Process.h"

#include <atomic>
#include <mutex>

namespace kx {
namespace {
// Read from the error handler too, which may run on another thread.
std::mutex gMutex;
std::string gName;
std::string gRelease;
std::atomic<uint16_t> gLanguage{0};
}  // namespace

std::string ApplicationNameSet(std::string name) {
  std::lock_guard lock(gMutex);
  gName = std::move(name);
  return gName;
}
std::string ApplicationNameGet() {
  std::lock_guard lock(gMutex);
  return gName;
}
std::string AppReleaseSet(std::string release) {
  std::lock_guard lock(gMutex);
  gRelease = std::move(release);
  return gRelease;
}
std::string AppReleaseGet() {
  std::lock_guard lock(gMutex);
  return gRelease;
}
uint16_t LanguageSet(uint16_t code) {
  gLanguage = code;
  return code;
}
uint16_t LanguageGet() { return gLanguage; }

std::string Ret_Build() { return ApplicationNameGet() + ", Release : " + AppReleaseGet(); }

std::string BuildReleaseText() {
  const int version = 8;
  const std::string date = "20180526";
  // The eight-character date text is split into four, two and two characters joined by dots.
  return std::to_string(version) + " Build " + date.substr(0, 4) + "." + date.substr(4, 2) + "." +
         date.substr(6, 2);
}

}  // namespace kx
