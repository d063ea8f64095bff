/*
 * Checks that NotifyQueue hands posted and sent notifications to its handler on the thread that
 * dispatches them, in order, and that a sent notification's text is visible through gpTCPBuffer
 * only while its handler runs. Each test builds a queue around a handler lambda that records what
 * it saw. Senders run on other threads through std::thread or std::async, and the test thread
 * drains the queue with WaitAndDispatch or DispatchPending. SendNotify blocks its caller until the
 * handler has run. If its atomic flag turns true, or the queue is destroyed, it returns false
 * instead.
 */
#include "NotifyQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "WaitUntil.h"

namespace kx {
namespace {

using namespace std::chrono_literals;

// One handler call as recorded. text is a copy of gpTCPBuffer taken during the call, empty when
// the pointer was null, so it can still be checked after dispatch has reset the pointer.
struct Seen {
  uint32_t msg;
  uintptr_t wParam;
  std::optional<std::string> text;  // gpTCPBuffer while handled
  std::thread::id thread;
};

// Copies the string instead of keeping the pointer, because the tests expect gpTCPBuffer to be
// null again once dispatch returns.
std::optional<std::string> Buffer() {
  return gpTCPBuffer ? std::optional<std::string>(*gpTCPBuffer) : std::nullopt;
}

TEST(NotifyQueue, PostsArriveInOrderOnTheDispatchingThreadWithoutText) {
  std::vector<Seen> seen;
  NotifyQueue queue([&](uint32_t msg, uintptr_t w, intptr_t) { seen.push_back({msg, w, Buffer(), std::this_thread::get_id()}); });
  std::atomic<int> wakeups{0};
  queue.SetWakeup([&] { ++wakeups; });

  // The sender thread is joined before any dispatch, so all three posts are waiting in the queue
  // and none has run the handler on the sender's thread.
  std::thread sender([&] {
    for (uintptr_t i = 1; i <= 3; ++i) queue.PostNotify(WM_COMMNOTIFY, i, 0);
  });
  sender.join();
  // The wakeup callback fires once for each post.
  EXPECT_EQ(wakeups, 3);
  EXPECT_EQ(queue.Pending(), 3u);
  EXPECT_EQ(queue.Outstanding(WM_COMMNOTIFY), 3);
  EXPECT_EQ(queue.WaitAndDispatch(1s), 3u);

  ASSERT_EQ(seen.size(), 3u);
  for (uintptr_t i = 0; i < 3; ++i) {
    EXPECT_EQ(seen[i].wParam, i + 1);
    EXPECT_FALSE(seen[i].text);
    EXPECT_EQ(seen[i].thread, std::this_thread::get_id());
  }
  EXPECT_EQ(queue.Pending(), 0u);
  EXPECT_EQ(queue.Outstanding(WM_COMMNOTIFY), 0);
}

TEST(NotifyQueue, SendWaitsForTheHandlerWhichSeesItsText) {
  std::vector<Seen> seen;
  std::future<bool> sent;
  bool senderWaitedDuringHandler = false;
  NotifyQueue queue([&](uint32_t msg, uintptr_t w, intptr_t) {
    seen.push_back({msg, w, Buffer(), {}});
    // Checked from inside the handler: a zero-length wait on the future times out only while
    // SendNotify is still blocked.
    senderWaitedDuringHandler = sent.wait_for(0s) == std::future_status::timeout;
  });
  std::atomic<bool> never{false};
  sent = std::async(std::launch::async, [&] { return queue.SendNotify(WM_TCPDATA, 0, 0, "line one\r\n", never); });

  ASSERT_EQ(queue.WaitAndDispatch(5s), 1u);
  EXPECT_TRUE(senderWaitedDuringHandler);
  EXPECT_TRUE(sent.get());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].msg, WM_TCPDATA);
  EXPECT_EQ(seen[0].text, "line one\r\n");
  EXPECT_EQ(gpTCPBuffer, nullptr);
}

TEST(NotifyQueue, AbandonedSendIsStillDeliveredWithItsText) {
  std::vector<Seen> seen;
  NotifyQueue queue([&](uint32_t msg, uintptr_t w, intptr_t) { seen.push_back({msg, w, Buffer(), {}}); });
  std::atomic<bool> abandon{false};
  auto sent = std::async(std::launch::async, [&] { return queue.SendNotify(WM_TCPDATA, 0, 0, "kept", abandon); });
  // Waits until the send is queued, so raising the flag acts on a pending item and not on a send
  // that has not yet got in.
  ASSERT_TRUE(test::WaitUntil([&] { return queue.Pending() > 0; }));

  // Abandoning releases the sender with false but leaves the item queued. The later dispatch still
  // gives the handler its text.
  abandon = true;
  EXPECT_EQ(sent.wait_for(2s), std::future_status::ready);
  EXPECT_FALSE(sent.get());
  EXPECT_EQ(queue.DispatchPending(), 1u);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "kept");
}

TEST(NotifyQueue, NestedDispatchHandlesEachOnceInOrderAndRestoresTheText) {
  std::vector<std::string> log;
  NotifyQueue* q = nullptr;
  NotifyQueue queue([&](uint32_t msg, uintptr_t w, intptr_t) {
    log.push_back(std::to_string(w) + (gpTCPBuffer ? ":" + *gpTCPBuffer : std::string()));
    if (msg == WM_TCPDATA) {
      q->DispatchPending();  // a nested event loop inside the handler
      log.push_back("after:" + Buffer().value_or("null"));
    }
  });
  q = &queue;
  std::atomic<bool> never{false};
  // The send is queued before the two posts, so it is handled first. The nested DispatchPending in
  // its handler takes the posts, which see no text, and afterwards gpTCPBuffer holds the outer
  // text again.
  auto sent = std::async(std::launch::async, [&] { return queue.SendNotify(WM_TCPDATA, 1, 0, "outer", never); });
  ASSERT_TRUE(test::WaitUntil([&] { return queue.Pending() > 0; }));
  queue.PostNotify(WM_COMMNOTIFY, 2, 0);
  queue.PostNotify(WM_COMMNOTIFY, 3, 0);

  EXPECT_EQ(queue.DispatchPending(), 1u);  // the nested round took the other two
  EXPECT_TRUE(sent.get());
  EXPECT_EQ(log, (std::vector<std::string>{"1:outer", "2", "3", "after:outer"}));
  EXPECT_EQ(gpTCPBuffer, nullptr);
  EXPECT_EQ(queue.DispatchPending(), 0u);
}

// One posted item counts as outstanding while its own handler runs, reading 1 there, and drops to
// 0 once the handler returns.
TEST(NotifyQueue, OutstandingCountsTheOneBeingHandled) {
  long during = -2;
  NotifyQueue* q = nullptr;
  NotifyQueue queue([&](uint32_t, uintptr_t, intptr_t) { during = q->Outstanding(WM_COMMNOTIFY); });
  q = &queue;
  queue.PostNotify(WM_COMMNOTIFY, 1, 0);
  queue.DispatchPending();
  EXPECT_EQ(during, 1);
  EXPECT_EQ(queue.Outstanding(WM_COMMNOTIFY), 0);
}

TEST(NotifyQueue, InterruptEndsAWaitAndDestructionReleasesASender) {
  auto queue = std::make_unique<NotifyQueue>(nullptr);
  // The interrupt comes from another thread and may land before or during the wait. The test
  // expects the wait to end with nothing handled.
  std::thread interrupter([&] { queue->Interrupt(); });
  EXPECT_EQ(queue->WaitAndDispatch(60s), 0u);  // returns at the interrupt, not after a minute
  interrupter.join();

  std::atomic<bool> never{false};
  auto sent = std::async(std::launch::async, [&] { return queue->SendNotify(WM_TCPDATA, 0, 0, "x", never); });
  ASSERT_TRUE(test::WaitUntil([&] { return queue->Pending() > 0; }));
  // Destroying the queue with a send still waiting releases the sender with false.
  queue.reset();
  EXPECT_FALSE(sent.get());
}

}  // namespace
}  // namespace kx
