#pragma once
#include <functional>
#include <memory>

namespace kx {

// Calls a routine every period on the user-interface thread, with no window,
// until stopped or destroyed. Ticks arrive while any event loop runs, a
// modal box's included.
class CallbackTimer {
 public:
  CallbackTimer(int milliseconds, std::function<void()> callback);
  ~CallbackTimer();
  CallbackTimer(const CallbackTimer&) = delete;
  CallbackTimer& operator=(const CallbackTimer&) = delete;

  void Stop();
  bool IsActive() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kx
