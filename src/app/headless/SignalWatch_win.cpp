#include "SignalWatch.h"

#include <windows.h>

#include <cerrno>
#include <csignal>
#include <mutex>

namespace kx {

namespace {

// The console calls its handlers on a thread of its own, which stands in
// for the watch thread here.
std::mutex watchMutex;
SignalWatch* activeWatch = nullptr;
std::function<void(int)> activeCall;
std::atomic<int>* activeReceived = nullptr;
std::atomic<bool> watchGone{false};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  const int signo = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
  {
    std::lock_guard<std::mutex> lock(watchMutex);
    if (!activeWatch) return FALSE;
    int expected = 0;
    activeReceived->compare_exchange_strong(expected, signo);
    if (activeCall) activeCall(signo);
  }
  // After closing the console, log-off or shut-down the process ends as soon
  // as this returns: give the orderly stop a few seconds (the system's grace
  // is about five).
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    for (int i = 0; i < 225 && !watchGone; ++i) Sleep(20);
  }
  return TRUE;
}

}  // namespace

SignalWatch::SignalWatch(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
  std::lock_guard<std::mutex> lock(watchMutex);
  activeWatch = this;
  activeCall = onSignal_;
  activeReceived = &received_;
  watchGone = false;
  if (!SetConsoleCtrlHandler(OnConsoleEvent, TRUE)) {
    activeWatch = nullptr;
    errno = EINVAL;
  }
}

SignalWatch::~SignalWatch() {
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  std::lock_guard<std::mutex> lock(watchMutex);
  if (activeWatch == this) {
    activeWatch = nullptr;
    activeCall = nullptr;
    activeReceived = nullptr;
  }
  watchGone = true;
}

bool SignalWatch::valid() const {
  std::lock_guard<std::mutex> lock(watchMutex);
  return activeWatch == this;
}

// Windows has no broken-pipe signal: a write to a closed pipe fails instead.
void IgnoreBrokenPipe() {}

}  // namespace kx
