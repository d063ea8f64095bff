#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "NotifyQueue.h"
#include "BoxScript.h"
#include "PtyPair.h"
#include "Serial.h"
#include "WaitUntil.h"

namespace kx {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The owner as the capture window is: 30 bytes read per notification.
class SerialWatch : public ::testing::Test {
 protected:
  struct Reading {
    uint32_t msg;
    uintptr_t wParam;
    intptr_t lParam;
    std::size_t bytes;
  };

  void OnNotify(uint32_t msg, uintptr_t w, intptr_t l) {
    if (ignoreNext > 0) {  // busy: the notification is dropped
      --ignoreNext;
      readings.push_back({msg, w, l, 0});
      return;
    }
    const std::string data = serial.Read(30);
    readings.push_back({msg, w, l, data.size()});
    received += data;
  }

  bool DispatchUntil(std::size_t bytes, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = Clock::now() + timeout;
    while (received.size() < bytes && Clock::now() < deadline) queue.WaitAndDispatch(50ms);
    return received.size() >= bytes;
  }

  std::vector<Reading> readings;
  std::string received;
  int ignoreNext = 0;
  test::PtyPair pty;
  NotifyQueue queue{[this](uint32_t msg, uintptr_t w, intptr_t l) { OnNotify(msg, w, l); }};
  Serial serial{&queue};
};

TEST_F(SerialWatch, ABurstIsDeliveredWholeWithoutFloodingTheOwner) {
  ASSERT_TRUE(serial.Open(pty.SlavePath()));
  ASSERT_TRUE(serial.EnableEvents(EV_RXCHAR));
  EXPECT_FALSE(serial.EnableEvents(EV_RXCHAR));  // one watch only

  std::string burst;
  for (int i = 0; i < 150; ++i) burst += static_cast<char>((i * 37) & 0xFF);  // every kind of byte
  // The owner is busy while the whole burst arrives in pieces: it finds one
  // notification waiting, not one per piece.
  for (std::size_t at = 0; at < burst.size(); at += 50) {
    ASSERT_TRUE(pty.Write(burst.substr(at, 50)));
    ASSERT_TRUE(test::WaitUntil([&] { return serial.ReceiverPending() == at + 50; }));
  }
  ASSERT_TRUE(test::WaitUntil([&] { return queue.Pending() == 1; }));
  EXPECT_EQ(queue.Pending(), 1u);

  // No byte arrives any more, yet each read that leaves bytes behind brings
  // the next notification.
  ASSERT_TRUE(DispatchUntil(burst.size()));
  EXPECT_EQ(received, burst);
  ASSERT_EQ(readings.size(), 5u);
  for (const Reading& r : readings) {
    EXPECT_EQ(r.msg, WM_COMMNOTIFY);
    EXPECT_EQ(r.wParam, 1u);
    EXPECT_EQ(r.lParam, 0);
    EXPECT_EQ(r.bytes, 30u);
  }
  EXPECT_EQ(serial.ReceiverPending(), 0u);
}

TEST_F(SerialWatch, ANotificationTheOwnerDroppedIsRepeated) {
  ASSERT_TRUE(serial.Open(pty.SlavePath()));
  ASSERT_TRUE(serial.EnableEvents(EV_RXCHAR));
  ignoreNext = 1;
  ASSERT_TRUE(pty.Write("abc"));
  ASSERT_TRUE(DispatchUntil(3));
  EXPECT_EQ(received, "abc");
  ASSERT_EQ(readings.size(), 2u);
  EXPECT_EQ(readings[1].bytes, 3u);
}

TEST_F(SerialWatch, CloseWhileWaitingEndsTheWatchAtOnceAndQuietly) {
  ASSERT_TRUE(serial.Open(pty.SlavePath()));
  ASSERT_TRUE(serial.EnableEvents(EV_RXCHAR));
  EXPECT_TRUE(serial.WatchRunning());

  const auto start = Clock::now();
  EXPECT_TRUE(serial.Close());
  EXPECT_LT(Clock::now() - start, 1s);
  EXPECT_FALSE(serial.WatchRunning());
  EXPECT_FALSE(serial.EventsEnabled());
  EXPECT_FALSE(serial.IsOpen());
  EXPECT_EQ(queue.Pending(), 0u);  // the stop itself is no notification
}

TEST_F(SerialWatch, AHangUpEndsTheWatchInsteadOfSpinning) {
  ASSERT_TRUE(serial.Open(pty.SlavePath()));
  ASSERT_TRUE(serial.EnableEvents(EV_RXCHAR));
  pty.HangUp();
  ASSERT_TRUE(test::WaitUntil([&] { return !serial.WatchRunning(); }));
  EXPECT_LE(queue.Pending(), 1u);
  EXPECT_TRUE(serial.EventsEnabled());  // ended by itself; the owner stops it as usual
  EXPECT_TRUE(serial.DisableEvents());
  EXPECT_FALSE(serial.EventsEnabled());
}

TEST_F(SerialWatch, AWatchOnAClosedPortIsRefusedWithItsBox) {
  BoxScript script;
  EXPECT_FALSE(serial.EnableEvents(EV_RXCHAR));
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].text, "SetCommMask failed!");
  EXPECT_EQ(script.Shown()[0].title, "CommWatchProc Error");
  EXPECT_FALSE(serial.EventsEnabled());
}

}  // namespace
}  // namespace kx
