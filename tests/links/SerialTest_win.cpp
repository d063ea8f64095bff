// A communications port under Wine, joined to a second one like a null-modem
// cable (wine_com_pair.py): the second port plays the exchange.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "NotifyQueue.h"
#include "Serial.h"
#include "WaitUntil.h"

// Last: its macros share names with the links' own constants.
#include <windows.h>

namespace kx {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Wine opens a serial device for everyone who asks; Windows gives it to one.
bool UnderWine() {
  // Only Wine's ntdll exports wine_get_version, so finding it marks a run under Wine.
  const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable reads as empty, which SetUp treats as having no port pair, and the test is
  // skipped.
  return value ? value : "";
}

class SerialOnComPair : public ::testing::Test {
 protected:
  void SetUp() override {
    port = Env("KX_TEST_COM");
    peerPort = Env("KX_TEST_COM_PEER");
    if (port.empty() || peerPort.empty()) GTEST_SKIP() << "no COM pair (run through wine_com_pair.py)";
    // The fixture opens the peer port itself, so each test's own Serial is the side under test and
    // exchange is the far end of the cable.
    ASSERT_TRUE(exchange.Open(peerPort)) << exchange.ErrorDesc() << " " << exchange.ErrorNumber();
  }

  // What the port sent, as the exchange reads it.
  std::string ExchangeReads(std::size_t count) {
    std::string got;
    const auto deadline = Clock::now() + 5s;
    while (got.size() < count && Clock::now() < deadline) got += exchange.Read(static_cast<uint32_t>(count - got.size()));
    return got;
  }

  std::string port, peerPort;
  Serial exchange;
};

TEST_F(SerialOnComPair, OpenTakesThePortAloneAt9600EightNoneOne) {
  Serial serial;
  ASSERT_TRUE(serial.Open(port)) << serial.ErrorDesc() << " " << serial.ErrorNumber();
  EXPECT_EQ(serial.DevicePath(), "\\\\.\\" + port);
  EXPECT_TRUE(serial.IsOpen());
  EXPECT_EQ(serial.Baud(), 9600u);
  EXPECT_EQ(serial.ByteSize(), 8u);
  EXPECT_EQ(serial.Parity(), 0u);
  EXPECT_EQ(serial.StopBits(), 0u);
  ASSERT_TRUE(serial.GetProtocol());  // read back from the driver
  EXPECT_EQ(serial.Baud(), 9600u);
  ASSERT_TRUE(serial.GetTimeOut());
  // kMaxDword with a constant of 1000 is the same default the POSIX tests expect as 4294967295.
  EXPECT_EQ(serial.ReadIntervalTimeout(), kMaxDword);
  EXPECT_EQ(serial.ReadTimeoutConstant(), 1000u);

  Serial second;
  // The exclusive-open checks are skipped under Wine, where the second open would succeed.
  if (!UnderWine()) {
    EXPECT_FALSE(second.Open(port));
    EXPECT_EQ(second.ErrorDesc(), "CreateFile failed in Open.");
  }
  EXPECT_FALSE(serial.Open(port));  // this object holds it already
  EXPECT_EQ(serial.ErrorDesc(), "CreateFile failed in Open.");

  Serial missing;
  EXPECT_FALSE(missing.Open("COM231"));
  EXPECT_EQ(missing.ErrorDesc(), "CreateFile failed in Open.");
  EXPECT_NE(missing.ErrorNumber(), 0);
  // The shown text begins with ErrorDesc and a newline, then adds a description of the system
  // error that includes the phrase checked below.
  const std::string shown = PortErrorText(missing);
  EXPECT_EQ(shown.rfind("CreateFile failed in Open.\n", 0), 0u) << shown;
  EXPECT_NE(shown.find(": there is no such port on this computer"), std::string::npos) << shown;

  EXPECT_TRUE(serial.Close());
  EXPECT_FALSE(serial.IsOpen());
  EXPECT_FALSE(serial.Close());
  if (!UnderWine()) {
    EXPECT_TRUE(second.Open(port));  // free again
  }
}

TEST_F(SerialOnComPair, EveryByteCrossesBothWays) {
  Serial serial;
  ASSERT_TRUE(serial.Open(port));
  std::string all(256, '\0');
  for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);  // NUL, XON, XOFF and 8-bit bytes too

  ASSERT_EQ(exchange.Write(all), all.size());
  std::string got;
  const auto deadline = Clock::now() + 5s;
  while (got.size() < all.size() && Clock::now() < deadline) got += serial.Read(static_cast<uint32_t>(all.size() - got.size()));
  EXPECT_EQ(got, all);

  ASSERT_EQ(serial.Write(all), all.size());
  EXPECT_EQ(ExchangeReads(all.size()), all);

  // Nothing waiting: a read returns at once within its time-outs.
  EXPECT_EQ(serial.ReadAll(), "");
  EXPECT_EQ(serial.ReceiverPending(), 0u);
}

TEST_F(SerialOnComPair, AReadTakesWhatWaitsAtOnceAndWaitsOnlyWhenNothingDoes) {
  Serial serial;
  ASSERT_TRUE(serial.Open(port));
  ASSERT_EQ(exchange.Write("hello\r\n"), 7u);
  // All seven bytes must be in the receive queue before the read is timed.
  ASSERT_TRUE(test::WaitUntil([&] { return serial.ReceiverPending() == 7; }));
  auto start = Clock::now();
  EXPECT_EQ(serial.Read(30), "hello\r\n");  // not the 16 s the count of 30 would allow
  EXPECT_LT(Clock::now() - start, 1s);

  serial.ReadTimeoutMultiplier(0);
  serial.ReadTimeoutConstant(150);
  ASSERT_TRUE(serial.SetTimeOut());
  start = Clock::now();
  EXPECT_EQ(serial.Read(30), "");
  // The bounds are loose around the 150 ms constant: at least 100 ms, under 5 s.
  EXPECT_GE(Clock::now() - start, 100ms);
  EXPECT_LT(Clock::now() - start, 5s);
  EXPECT_EQ(serial.ErrorDesc(), "") << serial.ErrorNumber();
}

TEST_F(SerialOnComPair, TheWatchTellsOfWaitingCharactersOnceUntilTheyAreRead) {
  std::size_t notes = 0;
  std::string received;
  Serial* reader = nullptr;
  // Acts only on WM_COMMNOTIFY with wParam 1, and on each one drains everything waiting, so
  // received grows as notes come.
  NotifyQueue queue([&](uint32_t msg, uintptr_t wParam, intptr_t) {
    if (msg != WM_COMMNOTIFY || wParam != 1) return;
    ++notes;
    received += reader->ReadAll();
  });
  Serial serial(&queue);
  reader = &serial;
  ASSERT_TRUE(serial.Open(port));
  // EnableEvents with EV_RXCHAR starts the watch, which posts WM_COMMNOTIFY to this queue when
  // characters arrive; the test thread dispatches them.
  ASSERT_TRUE(serial.EnableEvents(EV_RXCHAR));
  EXPECT_TRUE(serial.WatchRunning());

  // The second line holds a NUL and a high byte, built with an explicit length of 11 so the NUL is
  // kept.
  const std::string lines[] = {"01/02/26 10:15 201 0812345 00:01:05\r\n", std::string("with\0NUL\xB0\r\n", 11)};
  std::string expected;
  for (const std::string& line : lines) {
    expected += line;
    ASSERT_EQ(exchange.Write(line), line.size());
    const auto deadline = Clock::now() + 5s;
    while (received != expected && Clock::now() < deadline) queue.WaitAndDispatch(20ms);
    EXPECT_EQ(received, expected);
  }
  // Two lines give at least two notes. The upper bound of four allows at most two notes per line.
  EXPECT_GE(notes, 2u);
  EXPECT_LE(notes, 4u);

  const auto start = Clock::now();
  // DisableEvents must stop the watch within a second, without waiting for another character.
  EXPECT_TRUE(serial.DisableEvents());
  EXPECT_LT(Clock::now() - start, 1s);
  EXPECT_FALSE(serial.WatchRunning());
  EXPECT_TRUE(serial.Close());
}

TEST_F(SerialOnComPair, ANotificationTheOwnerDroppedIsRepeated) {
  std::size_t notes = 0;
  std::string received;
  Serial* reader = nullptr;
  NotifyQueue queue([&](uint32_t msg, uintptr_t, intptr_t) {
    if (msg != WM_COMMNOTIFY) return;
    if (++notes > 1) received += reader->ReadAll();  // the first one is dropped unread
  });
  Serial serial(&queue);
  reader = &serial;
  ASSERT_TRUE(serial.Open(port));
  ASSERT_TRUE(serial.EnableEvents(EV_RXCHAR));
  ASSERT_EQ(exchange.Write("kept\r\n"), 6u);
  const auto deadline = Clock::now() + 5s;
  while (received != "kept\r\n" && Clock::now() < deadline) queue.WaitAndDispatch(20ms);
  EXPECT_EQ(received, "kept\r\n");
  // The dropped note is followed by exactly one more for the same unread characters, and reading
  // them ends the notes.
  EXPECT_EQ(notes, 2u);
}

TEST_F(SerialOnComPair, ClosingWithTheWatchRunningStopsIt) {
  NotifyQueue queue([](uint32_t, uintptr_t, intptr_t) {});
  Serial serial(&queue);
  ASSERT_TRUE(serial.Open(port));
  ASSERT_TRUE(serial.EnableEvents(EV_RXCHAR));
  const auto start = Clock::now();
  // Close stops a running watch itself, within a second, and leaves events disabled.
  EXPECT_TRUE(serial.Close());
  EXPECT_LT(Clock::now() - start, 1s);
  EXPECT_FALSE(serial.EventsEnabled());
}

}  // namespace
}  // namespace kx
