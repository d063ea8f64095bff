#include "TCPSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "ExchangeStandIn.h"
#include "NotifyQueue.h"
#include "WaitUntil.h"

namespace kx {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The owner's side: records every notification and what gpTCPBuffer showed.
class TcpLink : public ::testing::Test {
 protected:
  // One recorded notification; text is nullopt when gpTCPBuffer was null during the handler, so
  // "no buffer" stays distinct from an empty buffer.
  struct Seen {
    uint32_t msg;
    uintptr_t wParam;
    intptr_t lParam;
    std::optional<std::string> text;
  };

  void Start(const test::ExchangeStandIn& exchange) { Start(exchange.Port()); }
  // Address and port must be set before EnableEvents, which starts the worker; a failed ASSERT
  // here ends only this helper, not the calling test.
  void Start(uint16_t port) {
    link.cIPAddress = test::ExchangeStandIn::kAddress;
    link.wPort = port;
    ASSERT_TRUE(link.EnableEvents());
  }

  // Texts of WM_TCPDATA notifications in arrival order; a data notification without a buffer shows
  // as "<no buffer>", so comparisons fail visibly instead of silently losing it.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const Seen& s : seen)
      if (s.msg == WM_TCPDATA) lines.push_back(s.text.value_or("<no buffer>"));
    return lines;
  }
  std::size_t Count(TcpStatus status) const {
    std::size_t n = 0;
    // Status notifications carry the TcpStatus in wParam; each match adds the bool's 1.
    for (const Seen& s : seen) n += s.msg == WM_TCPSTATUS && s.wParam == static_cast<uintptr_t>(status);
    return n;
  }
  template <class Pred>
  bool DispatchUntil(Pred done, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = Clock::now() + timeout;
    while (!done() && Clock::now() < deadline) queue.WaitAndDispatch(20ms);
    return done();
  }
  // Returns how long DisableEvents blocks; tests require under a second wherever the worker was
  // waiting.
  std::chrono::milliseconds TimeToStop() {
    const auto start = Clock::now();
    EXPECT_TRUE(link.DisableEvents());
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  }

  std::vector<Seen> seen;
  NotifyQueue queue{[this](uint32_t msg, uintptr_t w, intptr_t l) {
    // gpTCPBuffer is read inside the handler because that is when the worker shows a line through
    // it; tests expect it null again afterwards.
    seen.push_back({msg, w, l, gpTCPBuffer ? std::optional<std::string>(*gpTCPBuffer) : std::nullopt});
    // Stopping from inside the handler checks that DisableEvents does not wait on the hand-off
    // that is still being handled.
    if (msg == WM_TCPDATA && stopInHandler) stopTook = TimeToStop();
  }};
  bool stopInHandler = false;
  std::optional<std::chrono::milliseconds> stopTook;
  // Declared after queue, so it is built with a live queue and, by reverse destruction order,
  // destroyed before it.
  TCPSocket link{&queue};

  void SetUp() override {
    // 20 ms keeps the retry tests short; lNotifyStatus makes the worker post the WM_TCPSTATUS
    // notifications that Count looks for.
    link.nRetryDelay = 20ms;
    link.lNotifyStatus = true;
  }
};

TEST_F(TcpLink, LogsInWithThePasswordThenPollsWithLineEnds) {
  // The empty password checks that its CRLF is still sent on its own.
  for (const std::string password : {"", "s3cret"}) {
    SCOPED_TRACE("password '" + password + "'");
    test::ExchangeStandIn exchange(password);
    // A local link per password shadows the fixture's one; both post to the same queue, which
    // nothing dispatches in this test.
    TCPSocket link{&queue};
    link.cIPAddress = exchange.kAddress;
    link.wPort = exchange.Port();
    link.cPassword = password;
    link.nTimeOut = 50ms;  // a poll each time a receive comes back empty
    ASSERT_TRUE(link.EnableEvents());
    ASSERT_TRUE(exchange.WaitForPolls(3));
    EXPECT_TRUE(link.DisableEvents());

    const std::string sent = exchange.Received();
    const std::string login = "SMDR\r\n" + password + "\r\n";
    ASSERT_EQ(sent.substr(0, login.size()), login);
    const std::string polls = sent.substr(login.size());
    // Three polls of CRLF make at least 6 bytes; the next two checks allow only CR and LF and no
    // extra LF after a CRLF.
    EXPECT_GE(polls.size(), 6u);
    EXPECT_EQ(polls.find_first_not_of("\r\n"), std::string::npos) << polls;
    EXPECT_EQ(polls.find("\r\n\n"), std::string::npos);
    EXPECT_EQ(exchange.Connections(), 1);
  }
}

TEST_F(TcpLink, EachNonBlankLineIsOneHandOffShownThroughTheBuffer) {
  test::ExchangeStandIn exchange;
  Start(exchange);
  ASSERT_TRUE(exchange.WaitForLogins(1));
  // One real line with outer blanks kept, followed by lines of only spaces, of a tab, an empty
  // CRLF and a lone LF; only the first may be handed over.
  ASSERT_TRUE(exchange.SendRaw("  01/02/2026 10:15 201 08123456789 00:01:05  \r\n   \r\n\t\r\n\r\n\n"));
  ASSERT_TRUE(exchange.SendRaw("second line \xB0\r\n"));

  ASSERT_TRUE(DispatchUntil([&] { return Lines().size() == 2; }));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"  01/02/2026 10:15 201 08123456789 00:01:05  \r\n",
                                               "second line \xB0\r\n"}));
  EXPECT_EQ(gpTCPBuffer, nullptr);
  EXPECT_EQ(Count(TcpStatus::Connected), 1u);
  for (const Seen& s : seen)
    if (s.msg == WM_TCPDATA) {
      EXPECT_EQ(s.wParam, 0u);
      EXPECT_EQ(s.lParam, 0);
    }
}

// An exchange that pauses mid-line for longer than the receive time-out:
// the line is handed over whole once its end comes, blanks at the pause kept.
TEST_F(TcpLink, ALineSplitByAPauseIsHandedOverWhole) {
  test::ExchangeStandIn exchange;
  link.nTimeOut = 50ms;
  Start(exchange);
  ASSERT_TRUE(exchange.WaitForLogins(1));
  ASSERT_TRUE(exchange.SendRaw("31/05/24 08:15 part one "));
  // Three more polls mean the receive timed out at least three times while the line was still
  // incomplete.
  ASSERT_TRUE(exchange.WaitForPolls(exchange.Polls() + 3));  // several time-outs went by
  ASSERT_TRUE(exchange.SendRaw(" and part two\r\n"));
  ASSERT_TRUE(DispatchUntil([&] { return Lines().size() == 1; }));
  // One more round gives any stray second hand-off the chance to show before the check.
  queue.WaitAndDispatch(100ms);
  EXPECT_EQ(Lines(), std::vector<std::string>{"31/05/24 08:15 part one  and part two\r\n"});
}

TEST_F(TcpLink, TheLoginAnswerIsHandedOverApart) {
  test::ExchangeStandIn exchange;
  exchange.SetLoginAnswer("SMDR OK\r\n");
  Start(exchange);
  ASSERT_TRUE(exchange.WaitForPolls(1));  // the worker does not wait for the owner
  ASSERT_TRUE(exchange.SendLine("the first call"));
  ASSERT_TRUE(DispatchUntil([&] { return Lines().size() == 1; }));
  std::vector<std::string> answers;
  for (const Seen& s : seen)
    if (s.msg == WM_TCPLOGIN) answers.push_back(s.text.value_or("<no buffer>"));
  EXPECT_EQ(answers, std::vector<std::string>{"SMDR OK\r\n"});
  EXPECT_EQ(Lines(), std::vector<std::string>{"the first call\r\n"});
}

TEST_F(TcpLink, AnUnreachableExchangeIsTriedAgainAndNeverHandsOver) {
  Start(test::ClosedPort());  // the worker runs even though nothing answers
  ASSERT_TRUE(DispatchUntil([&] { return Count(TcpStatus::ConnectFailed) >= 3; }));
  // Retrying carries the pause in milliseconds in lParam; every other status here, ConnectFailed,
  // carries ECONNREFUSED.
  std::vector<intptr_t> pauses;  // each failure is followed by the pause before the next try
  for (const Seen& s : seen) {
    EXPECT_EQ(s.msg, WM_TCPSTATUS);
    if (s.wParam == static_cast<uintptr_t>(TcpStatus::Retrying))
      pauses.push_back(s.lParam);
    else
      EXPECT_EQ(s.lParam, ECONNREFUSED);
  }
  ASSERT_GE(pauses.size(), 2u);
  EXPECT_EQ(pauses[0], link.nRetryDelay.count());
  // Pauses double up to nRetryDelayMax: with 20 ms the second is 40 ms unless the cap is lower.
  EXPECT_EQ(pauses[1], std::min(2 * pauses[0], static_cast<intptr_t>(link.nRetryDelayMax.count())));
  EXPECT_TRUE(link.IsRunning());
  EXPECT_LT(TimeToStop(), 1s);
  EXPECT_FALSE(link.IsRunning());
  EXPECT_TRUE(link.DisableEvents());  // a second stop is harmless
}

TEST_F(TcpLink, ADroppedConnectionIsReachedAgain) {
  test::ExchangeStandIn exchange("pw");
  link.cPassword = "pw";
  Start(exchange);
  ASSERT_TRUE(exchange.WaitForLogins(1));
  ASSERT_TRUE(exchange.SendLine("before the drop"));
  ASSERT_TRUE(DispatchUntil([&] { return Lines().size() == 1; }));

  exchange.Drop();
  ASSERT_TRUE(exchange.WaitForLogins(2));
  EXPECT_EQ(exchange.Received().substr(0, 10), "SMDR\r\npw\r\n");
  ASSERT_TRUE(exchange.SendLine("after the drop"));
  ASSERT_TRUE(DispatchUntil([&] { return Lines().size() == 2; }));
  EXPECT_EQ(Lines()[1], "after the drop\r\n");
  // One loss and two Connected statuses mean exactly one reconnect.
  EXPECT_EQ(Count(TcpStatus::ConnectionLost), 1u);
  EXPECT_EQ(Count(TcpStatus::Connected), 2u);
}

TEST_F(TcpLink, AStopIsPromptWhereverTheWorkerWaits) {
  {
    SCOPED_TRACE("in a receive of ten seconds");
    test::ExchangeStandIn exchange;
    Start(exchange);
    ASSERT_TRUE(exchange.WaitForPolls(1));
    EXPECT_LT(TimeToStop(), 1s);
    EXPECT_TRUE(exchange.WaitForNoClient());
  }
  {
    // StalledListener's port is used for a connect that hangs; only a stop that interrupts the
    // connect can return within a second.
    SCOPED_TRACE("in a connect that hangs");
    test::StalledListener stalled;
    Start(stalled.Port());
    EXPECT_LT(TimeToStop(), 1s);
  }
  {
    SCOPED_TRACE("in the pause before trying again");
    // With 60 s, only an interrupted pause can end the stop within a second; the same fixture link
    // is restarted for each scope.
    link.nRetryDelay = 60s;
    Start(test::ClosedPort());
    ASSERT_TRUE(DispatchUntil([&] { return Count(TcpStatus::ConnectFailed) >= 1; }));
    EXPECT_LT(TimeToStop(), 1s);
  }
}

TEST_F(TcpLink, AStopDuringAHandOffLosesNothing) {
  test::ExchangeStandIn exchange;
  Start(exchange);
  ASSERT_TRUE(exchange.WaitForLogins(1));
  // Connected, and the login answer taken out of the way.
  ASSERT_TRUE(DispatchUntil([&] { return Count(TcpStatus::Connected) == 1 && seen.back().msg == WM_TCPLOGIN; }));
  ASSERT_TRUE(exchange.SendLine("in flight"));
  // The worker waits for the owner, who stops the link instead of handling it.
  ASSERT_TRUE(test::WaitUntil([&] { return queue.Pending() == 1; }));
  EXPECT_LT(TimeToStop(), 1s);
  // The line posted before the stop is still dispatched after it, and the buffer is cleared again.
  EXPECT_EQ(queue.DispatchPending(), 1u);
  EXPECT_EQ(Lines(), std::vector<std::string>{"in flight\r\n"});
  EXPECT_EQ(gpTCPBuffer, nullptr);
}

TEST_F(TcpLink, AStopFromInsideTheHandOffDoesNotDeadlock) {
  test::ExchangeStandIn exchange;
  Start(exchange);
  ASSERT_TRUE(exchange.WaitForLogins(1));
  stopInHandler = true;  // the operator stops while the line is being handled
  ASSERT_TRUE(exchange.SendLine("last line"));
  ASSERT_TRUE(DispatchUntil([&] { return stopTook.has_value(); }));
  EXPECT_LT(*stopTook, 1s);
  EXPECT_FALSE(link.IsRunning());
  EXPECT_EQ(Lines(), std::vector<std::string>{"last line\r\n"});
}

TEST_F(TcpLink, OneWorkerAtATimeAndARestartAfterAStop) {
  test::ExchangeStandIn exchange;
  Start(exchange);
  // A second EnableEvents and a StartListen on a running link start no second connection.
  EXPECT_TRUE(link.EnableEvents());
  link.StartListen();
  EXPECT_TRUE(link.IsRunning());
  ASSERT_TRUE(exchange.WaitForPolls(1));
  EXPECT_EQ(exchange.Connections(), 1);

  EXPECT_TRUE(link.DisableEvents());
  ASSERT_TRUE(exchange.WaitForNoClient());
  // After a full stop, EnableEvents starts a new worker that connects and logs in again.
  EXPECT_TRUE(link.EnableEvents());
  ASSERT_TRUE(exchange.WaitForLogins(2));
  EXPECT_EQ(exchange.Connections(), 2);
}

TEST_F(TcpLink, StatusNotificationsOnlyWhenAskedFor) {
  test::ExchangeStandIn exchange;
  link.lNotifyStatus = false;
  Start(exchange);
  ASSERT_TRUE(exchange.WaitForLogins(1));
  ASSERT_TRUE(exchange.SendLine("only this"));
  ASSERT_TRUE(DispatchUntil([&] { return Lines().size() == 1; }));
  // With status notifications off, the data line is the only notification.
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_STREQ(TcpStatusText(TcpStatus::ConnectionLost), "connection lost");
}

}  // namespace
}  // namespace kx
