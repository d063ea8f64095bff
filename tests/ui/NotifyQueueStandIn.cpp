// A small notification queue for the tests while the links library has
// none to link: FIFO, wake-up after each notification, senders released
// when handled, abandoned or the queue goes.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "NotifyQueue.h"

namespace kx {

// Points at the text of the item whose handler is running and is put back to its earlier value
// afterwards, so a dispatch nested inside a handler restores the outer text; it is nullptr outside
// any dispatch.
const char* gpTCPBuffer = nullptr;

namespace {
// One queued notification. Posted items carry empty text. The dispatcher sets done under the
// mutex, and the waiting sender reads it there.
struct Item {
  uint32_t msg;
  uintptr_t wParam;
  intptr_t lParam;
  std::string text;
  bool done = false;
};
}  // namespace

// Every field except handler is read and written under mutex. The condition variable changed is
// signalled for a new item, a handled item, closing, an interrupt and a sender leaving.
struct NotifyQueue::Impl {
  Handler handler;
  std::function<void()> wakeup;
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::shared_ptr<Item>> items;
  bool closing = false;
  bool interrupted = false;
  int waiting = 0;  // senders inside SendNotify
};

NotifyQueue::NotifyQueue(Handler handler) : impl_(new Impl) { impl_->handler = std::move(handler); }

// Setting closing ends the wait loop of every blocked sender, which then returns false. The
// destructor waits for waiting to reach zero before deleting Impl, so no sender still touches the
// mutex. Unhandled items are dropped along with the deque.
NotifyQueue::~NotifyQueue() {
  {
    std::unique_lock lock(impl_->mutex);
    impl_->closing = true;
    impl_->changed.notify_all();
    impl_->changed.wait(lock, [this] { return impl_->waiting == 0; });
  }
  delete impl_;
}

void NotifyQueue::SetWakeup(std::function<void()> wakeup) {
  std::lock_guard lock(impl_->mutex);
  impl_->wakeup = std::move(wakeup);
}

void NotifyQueue::PostNotify(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  std::function<void()> wake;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->items.push_back(std::make_shared<Item>(Item{msg, wParam, lParam, {}}));
    // The wakeup is copied under the lock and called after it is released, so a wakeup that calls
    // back into the queue does not relock the non-recursive mutex.
    wake = impl_->wakeup;
  }
  impl_->changed.notify_all();
  if (wake) wake();
}

bool NotifyQueue::SendNotify(uint32_t msg, uintptr_t wParam, intptr_t lParam, std::string text,
                             const std::atomic<bool>& abandon) {
  // The item is shared, so it outlives its removal from the deque while the sender still reads
  // done.
  auto item = std::make_shared<Item>(Item{msg, wParam, lParam, std::move(text)});
  std::function<void()> wake;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->items.push_back(item);
    ++impl_->waiting;
    wake = impl_->wakeup;
  }
  impl_->changed.notify_all();
  if (wake) wake();
  std::unique_lock lock(impl_->mutex);
  // The wait polls every 5 ms because abandon is an atomic that changes without signalling
  // changed. The result is true only if the item was handled; an abandoned item stays queued.
  while (!item->done && !impl_->closing && !abandon)
    impl_->changed.wait_for(lock, std::chrono::milliseconds(5));
  // This decrement plus the notify is what lets the destructor's wait finish.
  --impl_->waiting;
  impl_->changed.notify_all();
  return item->done;
}

// Each pass pops one item under the lock and runs the handler unlocked, so a handler may post
// more. Items added meanwhile are handled in the same call and counted in the result.
std::size_t NotifyQueue::DispatchPending() {
  std::size_t handled = 0;
  for (;;) {
    std::shared_ptr<Item> item;
    {
      std::lock_guard lock(impl_->mutex);
      if (impl_->items.empty()) break;
      item = impl_->items.front();
      impl_->items.pop_front();
    }
    const char* previous = gpTCPBuffer;
    gpTCPBuffer = item->text.c_str();
    impl_->handler(item->msg, item->wParam, item->lParam);
    gpTCPBuffer = previous;
    {
      std::lock_guard lock(impl_->mutex);
      item->done = true;
    }
    impl_->changed.notify_all();
    ++handled;
  }
  return handled;
}

// The wait ends on an item, an interrupt or the timeout. The interrupt flag is consumed here, and
// whatever is queued is then dispatched; the result is 0 if nothing came.
std::size_t NotifyQueue::WaitAndDispatch(std::chrono::milliseconds timeout) {
  {
    std::unique_lock lock(impl_->mutex);
    impl_->changed.wait_for(lock, timeout, [this] { return !impl_->items.empty() || impl_->interrupted; });
    impl_->interrupted = false;
  }
  return DispatchPending();
}

// If no wait is running, the flag makes the next WaitAndDispatch return without waiting.
void NotifyQueue::Interrupt() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->interrupted = true;
  }
  impl_->changed.notify_all();
}

// Counts only items not yet popped; one being handled is not included.
std::size_t NotifyQueue::Pending() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->items.size();
}

}  // namespace kx
