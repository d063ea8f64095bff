/*
 * Checks that notifications from another thread reach the form's Dispatch on the widget's own
 * thread, in the order they were posted. A sent notification blocks its sender until it is
 * dispatched, and its text is readable through gpTCPBuffer only during that dispatch. Destroying a
 * form releases a sender still waiting on an unhandled item, which then gets false.
 */
#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <optional>
#include <thread>

#include "NotifyQueue.h"
#include "TestWindows.h"

namespace kx {
namespace {

using test::RecordingForm;
using test::WaitFor;

TEST(WindowHandle, NotificationsFromAnotherThreadReachDispatchOnTheWindowThreadInOrder) {
  RecordingForm form(nullptr, Size{100, 50});
  std::vector<bool> onWindowThread;
  // Records, for each event, whether Dispatch ran on the thread that owns the widget.
  form.onEvent = [&](const Event&) { onWindowThread.push_back(QThread::currentThread() == form.Widget()->thread()); };
  LinkOwner& handle = form.Handle();
  std::thread link([&] {
    // wParam i and lParam -i let the checks below confirm both the order and both values.
    for (uintptr_t i = 1; i <= 50; ++i) handle.PostNotify(WM_COMMNOTIFY, i, -static_cast<intptr_t>(i));
  });
  // Joining first means all 50 items are queued before WaitFor runs the events that dispatch them.
  link.join();
  ASSERT_TRUE(WaitFor([&] { return form.events.size() == 50; }));
  for (size_t i = 0; i < 50; ++i) {
    EXPECT_EQ(form.events[i].msg, WM_COMMNOTIFY);
    EXPECT_EQ(form.events[i].wParam, i + 1);
    EXPECT_EQ(form.events[i].lParam, -static_cast<intptr_t>(i + 1));
  }
  EXPECT_EQ(std::count(onWindowThread.begin(), onWindowThread.end(), true), 50);
}

TEST(WindowHandle, SentNotificationWaitsForDispatchWhichSeesItsText) {
  RecordingForm form(nullptr, Size{100, 50});
  std::string seen;
  form.onEvent = [&](const Event& e) {
    // The text is copied here because gpTCPBuffer is restored as soon as the dispatch returns.
    if (e.msg == WM_TCPDATA && gpTCPBuffer) seen = *gpTCPBuffer;
  };
  std::atomic<bool> abandon{false};
  std::atomic<int> result{-1};
  std::thread link([&] {
    // The call blocks the link thread until dispatch; -1 in result means it has not returned yet.
    result = form.Handle().SendNotify(WM_TCPDATA, 0, 0, "01/02/2024 10:00 201 0812345", abandon) ? 1 : 0;
  });
  // WaitFor runs events on this thread; that dispatches the item and releases the sender.
  ASSERT_TRUE(WaitFor([&] { return result != -1; }));
  link.join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(seen, "01/02/2024 10:00 201 0812345");
}

TEST(WindowHandle, AWindowThatGoesReleasesItsWaitingSender) {
  // Holding the form in an optional lets it be destroyed while the sender is still blocked.
  std::optional<RecordingForm> form(std::in_place, nullptr, Size{100, 50});
  LinkOwner& handle = form->Handle();
  std::atomic<bool> abandon{false};
  std::atomic<int> result{-1};
  std::thread link([&] { result = handle.SendNotify(WM_TCPDATA, 0, 0, "line", abandon) ? 1 : 0; });
  // Wait without running events, so the notification stays unhandled.
  auto& queue = dynamic_cast<NotifyQueue&>(handle);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (queue.Pending() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_EQ(queue.Pending(), 1u);
  // The sender must come back from here with false, because its item was never handled.
  form.reset();
  link.join();
  EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace kx
