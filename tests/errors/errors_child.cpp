// A program that fails on purpose, run by the error tests in a process of
// its own: errors_child <log dir> <scenario>.
#include "ErrorHandler.h"
#include "ErrorSettings.h"
#include "Process.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

volatile int* gNowhere = nullptr;

__attribute__((noinline)) void ThrowDeep(int depth) {
  if (depth == 0) throw std::runtime_error("child failure");
  ThrowDeep(depth - 1);
  std::puts("not reached");
}

// The sanitizers would stop at the null store before the fault handler sees it.
__attribute__((noinline, no_sanitize("undefined", "address"))) void CrashHere() {
  *gNowhere = 42;
  std::puts("not reached");
}

// Stops only when the stack runs out; the flag keeps the compiler from
// seeing an endless recursion.
volatile bool gGoOn = true;
__attribute__((noinline)) int Recurse(int depth) {
  volatile char pad[512];
  pad[0] = static_cast<char>(depth);
  return gGoOn ? Recurse(depth + 1) + pad[0] : pad[0];
}

__attribute__((noinline)) void StopHere() {
  kx::SystemError("impossible state");
  std::puts("not reached");
}

// What an event loop around the program's handlers does with an escape.
__attribute__((noinline)) void EventLoop() {
  try {
    std::printf("%ju\n", static_cast<uintmax_t>(std::filesystem::file_size("/nonexistent/kx/journal.db")));
  } catch (...) {
    kx::ReportException(std::current_exception(), "event loop");
  }
}

__attribute__((noinline)) void OpenWithRetry(const std::string& path) {
  std::FILE* file = nullptr;
  kx::RetryFileOperation(path, "open", [&] {
    file = std::fopen(path.c_str(), "wb");
    return file != nullptr;
  });
  std::puts("opened");
  std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  kx::ApplicationNameSet("Kx-PABX");
  kx::AppReleaseSet(kx::BuildReleaseText());
  kx::LanguageSet(1);
  kx::LogDirSet(argv[1]);
  kx::InstallErrorHandlers();
  const std::string scenario = argv[2];
  if (scenario == "throw") ThrowDeep(3);
  if (scenario == "segv") {
    // Set after the handlers were installed: the crash record must carry it.
    kx::ErrorRemarkSet("night shift, exchange B");
    CrashHere();
  }
  if (scenario == "overflow") std::printf("%d\n", Recurse(0));
  if (scenario == "system-error") StopHere();
  if (scenario == "event-loop") EventLoop();
  if (scenario == "retry") OpenWithRetry(std::string(argv[1]) + "/missing/journal.db");
  return 0;
}
