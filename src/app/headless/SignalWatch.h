#pragma once
#include <atomic>
#include <functional>
#include <thread>

#include "UniqueFd.h"
#include "WakeFd.h"

namespace kx {

// Turns SIGTERM and SIGINT into a call on a thread of its own, so that the
// program can stop in an orderly way. On Windows the console's control events
// stand for them: Ctrl+C is SIGINT; Ctrl+Break, closing the console, log-off
// and shut-down are SIGTERM. Build it before any other thread
// starts: the signals are blocked in this thread, every thread started
// later inherits that, and they stay blocked after the watch ends (the
// program is ending then).
class SignalWatch {
 public:
  // `onSignal` runs on the watch thread, once per signal received.
  explicit SignalWatch(std::function<void(int signo)> onSignal);
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  bool valid() const;
  // The first signal received, 0 while none came.
  int Received() const { return received_; }

 private:
  void Run();

  std::function<void(int)> onSignal_;
  UniqueFd signals_;
  WakeFd wake_;
  std::atomic<int> received_{0};
  std::thread thread_;
};

// A reader of standard output that went away must not end the program.
void IgnoreBrokenPipe();

}  // namespace kx
