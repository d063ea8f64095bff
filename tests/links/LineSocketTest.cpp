#include "LineSocket.h"
#include "LocalSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ExchangeStandIn.h"
#include "WakeFd.h"

namespace kx {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The far end of one connection, driven by the test.
class Peer : public test::StreamPeer {
 public:
  void Send(std::string_view bytes) { ASSERT_TRUE(StreamPeer::Send(bytes)); }
};

TEST(LineSocket, LinesKeepTheirEndsAndALossIsSeen) {
  Peer peer;
  LineSocket sock;
  sock.SetTimeOut(100ms);
  ASSERT_TRUE(sock.Connect("127.0.0.1", peer.Port()));
  peer.Accept();
  EXPECT_TRUE(sock.Alive());

  EXPECT_EQ(sock.SendLine("SMDR\r\n"), 6u);  // sent as given, nothing added
  EXPECT_EQ(peer.Receive(6), "SMDR\r\n");

  peer.Send(std::string_view("one\r\ntwo\nthree\rfour\r\n\r\n  \xB0 f\0ive ", 33));
  for (const char* expected : {"one\r\n", "two\n", "three\r", "four\r\n", "\r\n"}) EXPECT_EQ(sock.GetLine(), expected);
  // A pause mid-line: nothing yet, the bytes so far wait for their line end.
  EXPECT_EQ(sock.GetLine(), "");
  EXPECT_EQ(sock.GetLine(), "");
  EXPECT_TRUE(sock.Alive());
  peer.Send(" and six\r\n");
  EXPECT_EQ(sock.GetLine(), std::string("  \xB0 f\0ive  and six\r\n", 20));

  peer.Send("last\r\nunfinished");
  peer.Close();
  EXPECT_EQ(sock.GetLine(), "last\r\n");
  EXPECT_EQ(sock.GetLine(), "unfinished");  // handed over when the link closes
  EXPECT_EQ(sock.GetLine(), "");
  EXPECT_FALSE(sock.Alive());
  EXPECT_EQ(sock.LastError(), EPIPE);
  EXPECT_EQ(sock.SendLine("\r\n"), 0u);
}

TEST(LineSocket, KeepAliveWatchesAnIdleConnection) {
  Peer peer;
  LineSocket sock;
  ASSERT_TRUE(sock.Connect("127.0.0.1", peer.Port()));
  int idle = 0;
  EXPECT_TRUE(test::KeepAliveOn(sock.Handle(), idle));
  if (idle >= 0) {
    EXPECT_EQ(idle, kKeepIdle);  // where the system tells
  }
}

TEST(LineSocket, ConnectFailuresAndCancelledWaits) {
  LineSocket refused;
  EXPECT_FALSE(refused.Connect("127.0.0.1", test::ClosedPort()));
  EXPECT_EQ(refused.LastError(), ECONNREFUSED);
  EXPECT_FALSE(refused.Alive());

  LineSocket notAnAddress;
  EXPECT_FALSE(notAnAddress.Connect("exchange.invalid", 2300));
  EXPECT_EQ(notAnAddress.LastError(), EINVAL);

  test::StalledListener stalled;
  LineSocket slow;
  slow.SetTimeOut(100ms);
  EXPECT_FALSE(slow.Connect("127.0.0.1", stalled.Port()));
  EXPECT_EQ(slow.LastError(), ETIMEDOUT);

  WakeFd cancel;
  ASSERT_TRUE(cancel.Signal());
  LineSocket cancelled(cancel.fd());
  cancelled.SetTimeOut(10s);
  auto start = Clock::now();
  EXPECT_FALSE(cancelled.Connect("127.0.0.1", stalled.Port()));
  EXPECT_TRUE(cancelled.Cancelled());
  EXPECT_LT(Clock::now() - start, 1s);

  Peer peer;
  LineSocket waiting(cancel.fd());
  waiting.SetTimeOut(10s);
  cancel.Drain();
  ASSERT_TRUE(waiting.Connect("127.0.0.1", peer.Port()));
  ASSERT_TRUE(cancel.Signal());
  start = Clock::now();
  EXPECT_EQ(waiting.GetLine(), "");
  EXPECT_TRUE(waiting.Cancelled());
  EXPECT_LT(Clock::now() - start, 1s);
}

// A stop that wakes the wait together with the line the exchange has just
// sent (or is sending) still hands that line over: the exchange counts it
// as taken, and the connection is about to close.
TEST(LineSocket, AStopDuringTheWaitTakesTheLineThatHasCome) {
  const std::string line = "31/05/24 01:05PM 201 01 0812345678 00:01'05\" 2200\r\n";
  for (int round = 0; round < 20; ++round) {
    Peer peer;
    WakeFd stop;
    LineSocket sock(stop.fd());
    sock.SetTimeOut(10s);
    ASSERT_TRUE(sock.Connect("127.0.0.1", peer.Port()));
    peer.Accept();
    std::string got;
    std::thread reader([&] { got = sock.GetLine(); });
    std::this_thread::sleep_for(20ms);  // well inside its wait
    peer.Send(line);
    ASSERT_TRUE(stop.Signal());
    reader.join();
    EXPECT_EQ(got, line) << "round " << round;
  }
  // The answer to the last poll, still on its way when the stop comes.
  Peer peer;
  WakeFd stop;
  LineSocket sock(stop.fd());
  ASSERT_TRUE(sock.Connect("127.0.0.1", peer.Port()));
  peer.Accept();
  std::string got;
  std::thread reader([&] { got = sock.GetLine(); });
  std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(stop.Signal());
  std::this_thread::sleep_for(10ms);
  peer.Send(line);
  reader.join();
  EXPECT_EQ(got, line);
  // Nothing on its way: the stop waits no longer than that grace.
  std::thread idle([&] { got = sock.GetLine(); });
  const auto start = Clock::now();
  idle.join();
  EXPECT_EQ(got, "");
  EXPECT_LT(Clock::now() - start, 1s);
}

}  // namespace
}  // namespace kx
