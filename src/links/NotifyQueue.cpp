#include "NotifyQueue.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "EventsWaiting.h"

namespace kx {

const std::string* gpTCPBuffer = nullptr;

namespace {

constexpr std::chrono::milliseconds kAbandonCheck{5};

struct Entry {
  uint32_t msg = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  bool hasText = false;
  std::string text;
  uint64_t seq = 0;
  bool done = false;  // the handler has returned
};

}  // namespace

struct NotifyQueue::Impl {
  Handler handler;
  mutable std::mutex mutex;
  std::condition_variable arrived;   // the owner waits here
  std::condition_variable finished;  // senders (and the destructor) wait here
  std::deque<std::shared_ptr<Entry>> queue;
  std::map<uint32_t, long> outstanding;  // queued or being handled, by number
  std::function<void()> wakeup;
  uint64_t nextSeq = 0;
  int waitingSenders = 0;
  bool interrupted = false;
  bool closing = false;

  // Queues `e`; false once the queue is being destroyed.
  bool Push(const std::shared_ptr<Entry>& e) {
    std::function<void()> wake;
    {
      std::lock_guard lock(mutex);
      if (closing) return false;
      e->seq = nextSeq++;
      queue.push_back(e);
      ++outstanding[e->msg];
      wake = wakeup;
    }
    arrived.notify_all();
    if (wake) wake();
    // An upload waiting on the owner's thread takes it at once.
    SignalEventsWaiting();
    return true;
  }
};

NotifyQueue::NotifyQueue(Handler handler) : impl_(new Impl) { impl_->handler = std::move(handler); }

NotifyQueue::~NotifyQueue() {
  {
    std::unique_lock lock(impl_->mutex);
    impl_->closing = true;
    impl_->finished.notify_all();
    impl_->finished.wait(lock, [&] { return impl_->waitingSenders == 0; });
  }
  delete impl_;
}

void NotifyQueue::SetWakeup(std::function<void()> wakeup) {
  std::lock_guard lock(impl_->mutex);
  impl_->wakeup = std::move(wakeup);
}

void NotifyQueue::PostNotify(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  auto e = std::make_shared<Entry>();
  e->msg = msg;
  e->wParam = wParam;
  e->lParam = lParam;
  impl_->Push(e);
}

bool NotifyQueue::SendNotify(uint32_t msg, uintptr_t wParam, intptr_t lParam, std::string text,
                             const std::atomic<bool>& abandon) {
  auto e = std::make_shared<Entry>();
  e->msg = msg;
  e->wParam = wParam;
  e->lParam = lParam;
  e->hasText = true;
  e->text = std::move(text);

  std::unique_lock lock(impl_->mutex);
  ++impl_->waitingSenders;
  lock.unlock();
  const bool queued = impl_->Push(e);
  lock.lock();
  // The entry stays queued if we stop waiting: the owner still gets it.
  while (queued && !e->done && !impl_->closing && !abandon.load())
    impl_->finished.wait_for(lock, kAbandonCheck);
  const bool done = e->done;
  if (--impl_->waitingSenders == 0 && impl_->closing) impl_->finished.notify_all();
  return done;
}

std::size_t NotifyQueue::DispatchPending() {
  Impl& q = *impl_;
  uint64_t limit;
  {
    std::lock_guard lock(q.mutex);
    limit = q.nextSeq;  // what arrives meanwhile waits for the next round
  }
  std::size_t handled = 0;
  for (;;) {
    std::shared_ptr<Entry> e;
    {
      std::lock_guard lock(q.mutex);
      if (q.queue.empty() || q.queue.front()->seq >= limit) break;
      e = std::move(q.queue.front());
      q.queue.pop_front();
    }
    // Nested rounds (a handler that runs an event loop) take the following
    // entries; each entry is handled exactly once, in order.
    struct Finish {
      Impl& q;
      Entry& e;
      const std::string* saved;
      ~Finish() {
        gpTCPBuffer = saved;
        {
          std::lock_guard lock(q.mutex);
          e.done = true;
          if (--q.outstanding[e.msg] == 0) q.outstanding.erase(e.msg);
        }
        q.finished.notify_all();
      }
    } finish{q, *e, gpTCPBuffer};
    gpTCPBuffer = e->hasText ? &e->text : nullptr;
    if (q.handler) q.handler(e->msg, e->wParam, e->lParam);
    ++handled;
  }
  return handled;
}

std::size_t NotifyQueue::WaitAndDispatch(std::chrono::milliseconds timeout) {
  {
    std::unique_lock lock(impl_->mutex);
    impl_->arrived.wait_for(lock, timeout, [&] { return !impl_->queue.empty() || impl_->interrupted; });
    impl_->interrupted = false;
  }
  return DispatchPending();
}

void NotifyQueue::Interrupt() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->interrupted = true;
  }
  impl_->arrived.notify_all();
}

std::size_t NotifyQueue::Pending() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->queue.size();
}

long NotifyQueue::Outstanding(uint32_t msg) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->outstanding.find(msg);
  return it == impl_->outstanding.end() ? 0 : it->second;
}

}  // namespace kx
