#pragma once
#include <chrono>
#include <cstddef>
#include <functional>

#include "LinkOwner.h"

namespace kx {

// A LinkOwner that queues notifications for one owner thread. The owner
// drains it: a window from an event the wake-up callback posts, a headless
// loop or a test with WaitAndDispatch. Safe to drain re-entrantly from inside
// a handler (nested event loops during an upload).
class NotifyQueue final : public LinkOwner {
 public:
  using Handler = std::function<void(uint32_t msg, uintptr_t wParam, intptr_t lParam)>;

  explicit NotifyQueue(Handler handler);
  ~NotifyQueue() override;  // releases every sender still waiting
  NotifyQueue(const NotifyQueue&) = delete;
  NotifyQueue& operator=(const NotifyQueue&) = delete;

  // Called from the sending thread after each notification is queued.
  void SetWakeup(std::function<void()> wakeup);

  void PostNotify(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
  bool SendNotify(uint32_t msg, uintptr_t wParam, intptr_t lParam, std::string text,
                  const std::atomic<bool>& abandon) override;
  long Outstanding(uint32_t msg) const override;

  // Owner's thread: handles every queued notification in order; returns how many.
  std::size_t DispatchPending();
  // Owner's thread: waits up to `timeout` for a notification (or Interrupt),
  // then handles what is queued; returns how many.
  std::size_t WaitAndDispatch(std::chrono::milliseconds timeout);
  // Any thread: ends a WaitAndDispatch early (the next one, if none waits).
  void Interrupt();
  // Number of notifications queued and not yet handled.
  std::size_t Pending() const;

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace kx
