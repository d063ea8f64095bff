// The whole road: an exchange on a pseudo-terminal or on TCP, the capture
// control, the received-line queue on its journal, the upload to a server
// on 127.0.0.1 and the call records that come back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "Capture.h"
#include "ExchangeStandIn.h"
#include "FeedWhileUploadWaits.h"
#include "Http.h"
#include "KxReg.h"
#include "NotifyQueue.h"
#include "PendingEvents.h"
#include "PendingJournal.h"
#include "Process.h"
#include "PtyPair.h"
#include "Registry.h"
#include "SentTestSupport.h"
#include "TempHome.h"
#include "TestHttpServer.h"
#include "WaitUntil.h"
#include "basRead.h"
#include "basSent.h"

namespace kx {
namespace {

using namespace std::chrono_literals;
using test::TestHttpServer;

// The window as capture sees it: the settings typed, the errors shown.
class SettingsView : public CaptureView {
 public:
  CaptureSettings Settings() const override { return settings; }
  void SetStartStopCaption(const std::string&) override {}
  void SetStatusByte(const std::string&) override {}
  void SetStatusText(const std::string&) override {}
  void EnableSettings(bool) override {}
  void SetFocus(Focus) override {}
  void ErrorBox(const std::string& text) override { errors.push_back(text); }
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  void ShowErrorInfo(const std::string&, bool) override {}
  void EditFilter(std::vector<std::string>&) override {}

  CaptureSettings settings;
  std::vector<std::string> errors;
};

class UploadRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ApplicationNameSet("Kx-PABX");
    RegistryObjectSet(std::make_unique<Class_HKCU>());
    SetDefaultHttpLimits({2s, 5s, 1 << 20});
    // As the window does: link notifications are handled during a request.
    previousHook = SetPendingEventsHook([this] { queue.DispatchPending(); });
    read.SetUploader(&sent);
  }
  void TearDown() override {
    capture.CloseConnect();
    SetPendingEventsHook(previousHook);
    SetDefaultHttpLimits({});
    RegistryObjectSet(nullptr);
  }

  bool Pump(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      queue.WaitAndDispatch(20ms);
    }
    return true;
  }
  bool Settled() { return !read.lOnProcess() && read.HeldCount() == 0 && queue.Pending() == 0; }

  std::string Sent(int recno, const char* field) {
    sent.GoTo(recno);
    return sent.FieldGetString(field);
  }

  test::TempHome home;
  test::ProxyEnv direct;
  TestHttpServer server{{.body = test::kExampleAnswer}};
  SettingsView view;
  basRead read{PendingJournal::Open(PendingJournal::DefaultPath())};
  basSent sent;
  NotifyQueue queue{[this](uint32_t m, uintptr_t w, intptr_t l) { capture.Dispatch(m, w, l); }};
  Capture capture{view, read, queue, [this](const std::string& address) { sent.cHttpLokasi = address; }};
  std::function<void()> previousHook;
};

TEST_F(UploadRoad, LinesFromTheExchangeBecomeCallRecords) {
  // Serial: the server takes the line at once.
  test::PtyPair pty;
  view.settings = {pty.SlavePath(), 9600, 8, 0, 0, "", "0", "", "  " + server.Address() + " "};
  capture.ButtonStartStop();
  ASSERT_TRUE(capture.IsStarted()) << (view.errors.empty() ? "" : view.errors[0]);
  EXPECT_EQ(sent.cHttpLokasi, server.Address());
  ASSERT_EQ(pty.Read(2), "\r\n");
  ASSERT_TRUE(pty.Write("   31/05/24 08:15 201 01 1234 00:01:05  \r\n"));
  ASSERT_TRUE(Pump([&] { return sent.LastRec() == 1 && Settled(); }));
  EXPECT_EQ(read.LastRec(), 0);
  ASSERT_EQ(server.RequestCount(), 1u);
  EXPECT_EQ(test::RequestBody(server.Requests()[0]), test::FormBody("31/05/24 08:15 201 01 1234 00:01:05"));
  EXPECT_EQ(Sent(1, "ID"), "7");
  EXPECT_EQ(sent.FieldGetDate("TANGGAL"), (Date{2024, 5, 31}));
  EXPECT_EQ(Sent(1, "KETERANGAN"), "LOCAL");
  EXPECT_EQ(sent.FieldGetNumber("BIAYA"), 1500.5);
  capture.ButtonStartStop();

  // TCP: the server refuses; the lines stay pending with the refusal.
  const std::string refusal = "ERROR: nomor tidak dikenal";
  server.SetReply({.body = refusal});
  test::ExchangeStandIn exchange("QWKTNZR");
  view.settings = {std::nullopt, {}, {}, {}, {}, "127.0.0.1", std::to_string(exchange.Port()), "QWKTNZR",
                   server.Address()};
  const std::time_t before = std::time(nullptr);
  capture.ButtonStartStop();
  ASSERT_TRUE(capture.IsStarted());
  ASSERT_TRUE(exchange.WaitForLogins(1));
  const std::string eightBit = "31/05/24 08:20 202 02 CAF\xC9 \xFF\x80 00:12:40";
  ASSERT_TRUE(exchange.SendLine("31/05/24 08:19 202 02 0811223344 00:00:09"));
  ASSERT_TRUE(exchange.SendLine(eightBit));
  // Each line is offered once on arrival, whenever the other one comes.
  ASSERT_TRUE(Pump([&] { return server.RequestCount() == 3 && read.LastRec() == 2 && Settled(); }))
      << server.RequestCount() << " requests, " << read.LastRec() << " pending, " << read.HeldCount() << " held, "
      << queue.Pending() << " queued";
  EXPECT_EQ(test::RequestBody(server.Requests()[2]), test::FormBody(eightBit));
  EXPECT_EQ(sent.LastRec(), 1);
  for (int r = 1; r <= 2; ++r) {
    read.GoTo(r);
    EXPECT_TRUE(test::IsFailureReport(read.FieldGetString("LASTERROR"), before, refusal, refusal)) << r;
  }
  ASSERT_EQ(read.Journal()->Count(), 2);
  EXPECT_EQ(read.Journal()->Load()[1].line, eightBit);

  // Once the server takes them, the retry timer's pass empties the queue:
  // lines that came in during a period wait for the tick after next.
  server.SetReply({.body = test::kExampleAnswer});
  EXPECT_TRUE(capture.Dispatch(WM_TIMER, Capture::kRetryTimerId, 0));
  EXPECT_EQ(server.RequestCount(), 3u);
  EXPECT_TRUE(capture.Dispatch(WM_TIMER, Capture::kRetryTimerId, 0));
  EXPECT_EQ(read.LastRec(), 0);
  EXPECT_EQ(read.Journal()->Count(), 0);
  EXPECT_EQ(sent.LastRec(), 3);
  ASSERT_EQ(server.RequestCount(), 5u);
  EXPECT_EQ(test::RequestBody(server.Requests()[4]), test::FormBody(eightBit));
  EXPECT_TRUE(view.errors.empty());
}

// An upload the server keeps waiting must not hold up the exchange: each
// line after it is taken, journaled and the link asks for the next one,
// all while that upload still waits.
TEST_F(UploadRoad, AWaitingUploadDoesNotHoldUpTheExchange) {
  TestHttpServer slow({.body = "ERROR: busy", .holdUntilReleased = true});
  test::ExchangeStandIn exchange;
  view.settings = {std::nullopt, {}, {}, {}, {}, "127.0.0.1", std::to_string(exchange.Port()), "", slow.Address()};
  capture.ButtonStartStop();
  ASSERT_TRUE(capture.IsStarted());
  ASSERT_TRUE(exchange.WaitForLogins(1));
  // The exchange's side, while this thread runs the capture.
  test::FeedWhileUploadWaits exchangeSide(
      exchange, [&] { return slow.WaitForRequests(1, 5s); },
      [](const std::string& text) {
        const auto entries = PendingJournal::Open(PendingJournal::DefaultPath())->Load();
        return std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.line == text; });
      },
      [&] { slow.Release(); });
  const bool settled = Pump([&] { return read.PendingCount() == 5 && slow.RequestCount() == 5 && Settled(); }, 20s);
  const auto held = exchangeSide.Join();
  EXPECT_TRUE(held.empty()) << "held up while the upload waited: " << held.front();
  EXPECT_TRUE(settled) << read.PendingCount() << " pending, " << slow.RequestCount() << " requests";
}

// A failing server sees each line once when it arrives and then once per
// retry period, however many other lines arrive: an exchange that keeps
// talking must not turn into a flood of requests.
TEST_F(UploadRoad, AFailingServerIsNotHammered) {
  struct Case {
    const char* name;
    test::HttpReply reply;
  } cases[] = {
      {"refuses every line", {.body = "ERROR: refused"}},
      {"answers 503 with a JSON object", {.status = 503, .reason = "Service Unavailable",
                                          .body = R"({"error":"database down"})"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestHttpServer failing(c.reply);
    test::ExchangeStandIn exchange;
    view.settings = {std::nullopt, {}, {}, {}, {}, "127.0.0.1", std::to_string(exchange.Port()), "",
                     failing.Address()};
    capture.ButtonStartStop();
    ASSERT_TRUE(capture.IsStarted());
    ASSERT_TRUE(exchange.WaitForLogins(1));
    std::vector<std::string> lines;
    auto arrive = [&] {
      lines.push_back("31/05/24 09:0" + std::to_string(lines.size()) + " 201 01 0215551234 00:01:05");
      ASSERT_TRUE(exchange.SendLine(lines.back()));
      ASSERT_TRUE(Pump([&] { return read.PendingCount() == static_cast<int>(lines.size()) && Settled(); }));
    };
    auto tick = [&] { capture.Dispatch(WM_TIMER, Capture::kRetryTimerId, 0); };
    // How often each line reached the server, and in what order.
    auto sends = [&] {
      std::vector<int> count(lines.size());
      std::vector<int> order;
      for (const auto& request : failing.Requests())
        for (std::size_t i = 0; i < lines.size(); ++i)
          if (test::RequestBody(request) == test::FormBody(lines[i])) {
            ++count[i];
            order.push_back(static_cast<int>(i));
          }
      return std::make_pair(count, order);
    };

    for (int i = 0; i < 4; ++i) arrive();
    EXPECT_EQ(sends().first, (std::vector<int>{1, 1, 1, 1}));
    tick();  // they all came during this period
    EXPECT_EQ(sends().first, (std::vector<int>{1, 1, 1, 1}));
    arrive();
    tick();
    EXPECT_EQ(sends().first, (std::vector<int>{2, 2, 2, 2, 1}));
    tick();
    const auto [count, order] = sends();
    EXPECT_EQ(count, (std::vector<int>{3, 3, 3, 3, 2}));
    EXPECT_EQ(std::vector<int>(order.end() - 5, order.end()), (std::vector<int>{0, 1, 2, 3, 4})) << "oldest first";
    EXPECT_EQ(read.LastRec(), 5);
    EXPECT_EQ(read.Journal()->Count(), 5);
    EXPECT_EQ(sent.LastRec(), 0);

    // The server recovers: the next tick takes every line, once.
    failing.SetReply({.body = test::kExampleAnswer});
    tick();
    EXPECT_EQ(sends().first, (std::vector<int>{4, 4, 4, 4, 3}));
    EXPECT_EQ(read.LastRec(), 0);
    EXPECT_EQ(read.Journal()->Count(), 0);
    EXPECT_EQ(sent.LastRec(), 5);
    capture.ButtonStartStop();
    for (int r = sent.LastRec(); r >= 1; --r) {
      sent.GoTo(r);
      sent.Delete();
    }
  }
}

}  // namespace
}  // namespace kx
