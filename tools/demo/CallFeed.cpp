/*
 * Prints generated calls onto a DemoExchange from a background thread that the constructor starts
 * at once. Run alternates single calls and bursts, sends each through Print, then waits out the
 * interval on a condition variable that the destructor wakes. The mutex guards the counters and
 * flags read from other threads; onPage_ and the generator are used by the feed thread alone.
 */
#include "CallFeed.h"

#include <algorithm>

#include "DemoExchange.h"

namespace kx::demo {

CallFeed::CallFeed(DemoExchange& exchange, CallGenerator generator, Pace pace)
    : exchange_(exchange), generator_(std::move(generator)), pace_(pace) {
  thread_ = std::thread([this] { Run(); });
}

CallFeed::~CallFeed() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_all();
  thread_.join();
}

long CallFeed::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

bool CallFeed::Finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

void CallFeed::Print(const CallRecord& call) {
  if (onPage_ == 0 || (pace_.pageLines > 0 && onPage_ >= pace_.pageLines)) {
    exchange_.Offer(PageHeader());
    exchange_.Offer(SeparatorLine());
    onPage_ = 0;
  }
  exchange_.Offer(FormatCallLine(call));
  ++onPage_;
  std::lock_guard lock(mutex_);
  ++calls_;
}

void CallFeed::Run() {
  long singles = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    // With no call limit, left stays at 1, so only the destructor's stop ends the loop.
    const long left = pace_.calls > 0 ? pace_.calls - calls_ : 1;
    if (left <= 0) {
      finished_ = true;
      return;
    }
    lock.unlock();
    // With burstEvery 20, turns 20, 40 and so on bring a burst, because the burst also counts as a
    // turn.
    if (pace_.burstEvery > 0 && singles > 0 && singles % pace_.burstEvery == 0) {
      const int size = pace_.calls > 0 ? static_cast<int>(std::min<long>(pace_.burstSize, left)) : pace_.burstSize;
      for (const CallRecord& call : generator_.Burst(size)) Print(call);
      ++singles;  // the burst stands in for this turn's single call
    } else {
      Print(generator_.Next());
      ++singles;
    }
    lock.lock();
    if (stop_.wait_for(lock, pace_.interval, [this] { return stopping_; })) return;
  }
}

}  // namespace kx::demo
