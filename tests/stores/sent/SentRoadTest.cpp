// The whole road: an exchange on a pseudo-terminal or on TCP, the capture
// control, the received-line queue on its journal, the upload to a server
// on 127.0.0.1 and the call records that come back.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "Capture.h"
#include "ExchangeStandIn.h"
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
  // The second line arrives during or after the first one's pass; either
  // way the pass it starts tries the first line again.
  ASSERT_TRUE(Pump([&] { return server.RequestCount() == 4 && read.LastRec() == 2 && Settled(); }))
      << server.RequestCount() << " requests, " << read.LastRec() << " pending, " << read.HeldCount() << " held, "
      << queue.Pending() << " queued";
  EXPECT_EQ(test::RequestBody(server.Requests()[3]), test::FormBody(eightBit));
  EXPECT_EQ(sent.LastRec(), 1);
  for (int r = 1; r <= 2; ++r) {
    read.GoTo(r);
    EXPECT_TRUE(test::IsFailureReport(read.FieldGetString("LASTERROR"), before, refusal, refusal)) << r;
  }
  ASSERT_EQ(read.Journal()->Count(), 2);
  EXPECT_EQ(read.Journal()->Load()[1].line, eightBit);

  // Once the server takes them, the retry timer's pass empties the queue.
  server.SetReply({.body = test::kExampleAnswer});
  EXPECT_TRUE(capture.Dispatch(WM_TIMER, Capture::kRetryTimerId, 0));
  EXPECT_EQ(read.LastRec(), 0);
  EXPECT_EQ(read.Journal()->Count(), 0);
  EXPECT_EQ(sent.LastRec(), 3);
  ASSERT_EQ(server.RequestCount(), 6u);
  EXPECT_EQ(test::RequestBody(server.Requests()[5]), test::FormBody(eightBit));
  EXPECT_TRUE(view.errors.empty());
}

}  // namespace
}  // namespace kx
