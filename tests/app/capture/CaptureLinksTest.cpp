// The whole road from a real link to the received-line store: a
// pseudo-terminal and a TCP exchange stand-in on 127.0.0.1.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "Capture.h"
#include "ExchangeStandIn.h"
#include "KxReg.h"
#include "NotifyQueue.h"
#include "PendingJournal.h"
#include "Process.h"
#include "PtyPair.h"
#include "RecordingView.h"
#include "Registry.h"
#include "StandInUploader.h"
#include "TempHive.h"
#include "basRead.h"

namespace kx {
namespace {

using namespace std::chrono_literals;

// The exchange's text, cut at awkward places, with both line ends, a header,
// a separator, a blank line and lines of 18 and 19 characters.
const std::vector<std::string> kChunks = {
    "  DATE    TIME  EXT  CO  DIAL NUMBER    DUR\r",
    "\n-------------------------------------------\r\n31/05/24 08:1",
    "5 201 01 0215551234 00:01:05\r",
    "\n\r\n123456789012345678\n1234567890123456789\n31/05/24 08:20 202 02 0811",
    "223344 00:12:40\n      \r\n",
};
// Three lines survive: the filter rejects the header and separator, blank lines are dropped, and
// the 18-character line is too short.
const std::vector<std::string> kExpected = {
    "31/05/24 08:15 201 01 0215551234 00:01:05",
    "1234567890123456789",
    "31/05/24 08:20 202 02 0811223344 00:12:40",
};

class CaptureLinks : public ::testing::Test {
 protected:
  // Any line without a script is refused, so lines stay in the store and can be read back.
  void SetUp() override {
    read.SetUploader(&uploader);
    uploader.fallback.outcome = LineUploader::Outcome::Refused;
    uploader.fallback.report = "refused by the stand-in";
    capture.aFilterRead = {"INCOMING", "DATE", "-------------"};
  }
  // Closes the link so that nothing keeps reading after the test body ends.
  void TearDown() override { capture.CloseConnect(); }

  std::vector<std::string> Stored() { return test::StoredLines(read); }

  // Runs the owner's side until `done` or the deadline.
  bool Pump(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // Notifications from the link reach capture.Dispatch only through this call, so nothing
      // reaches the store unless the queue is pumped.
      queue.WaitAndDispatch(20ms);
    }
    return true;
  }

  test::TempHive hive;
  test::RecordingView view;
  basRead read;
  test::StandInUploader uploader;
  Capture* self = nullptr;
  // The lambda only runs when the queue is pumped, by which point capture, declared on the next
  // line, already exists.
  NotifyQueue queue{[this](uint32_t m, uintptr_t w, intptr_t l) { capture.Dispatch(m, w, l); }};
  // Declared after view, read and queue, which it takes by reference, so it is constructed after
  // them.
  Capture capture{view, read, queue, nullptr};
};

TEST_F(CaptureLinks, SerialTextBecomesPendingLinesInOrder) {
  test::PtyPair pty;
  view.settings = {pty.SlavePath(), 9600, 8, 0, 0, "", "0", "", "server"};
  capture.ButtonStartStop();
  ASSERT_TRUE(capture.IsStarted()) << (view.errors.empty() ? "" : view.errors[0]);
  EXPECT_EQ(view.caption, "Stop");
  EXPECT_FALSE(view.settingsEnabled);
  EXPECT_EQ(pty.Read(2), "\r\n");  // the exchange is woken once

  for (const auto& chunk : kChunks) ASSERT_TRUE(pty.Write(chunk));
  // Waits for all three records and for no partial line to remain.
  ASSERT_TRUE(Pump([&] { return read.LastRec() == 3 && capture.cReadLine.empty(); }));
  EXPECT_EQ(Stored(), kExpected);
  // The first upload attempt comes as soon as the first line is stored, and the refusal keeps it
  // in the store.
  EXPECT_EQ(uploader.tried.front(), kExpected[0]);  // each line goes up at once

  capture.ButtonStartStop();
  EXPECT_FALSE(capture.IsStarted());
  EXPECT_EQ(view.caption, "Start");
  EXPECT_TRUE(view.settingsEnabled);
}

TEST_F(CaptureLinks, TcpTextBecomesPendingLinesInOrder) {
  test::ExchangeStandIn exchange("QWKTNZR");
  view.settings = {"COM1", {}, {}, {}, {}, "127.0.0.1", std::to_string(exchange.Port()), " QWKTNZR ", "server"};
  capture.ButtonStartStop();
  ASSERT_TRUE(capture.IsStarted());
  ASSERT_TRUE(exchange.WaitForLogins(1));
  for (const auto& chunk : kChunks) ASSERT_TRUE(exchange.SendRaw(chunk));
  ASSERT_TRUE(Pump([&] { return read.LastRec() == 3; }));
  EXPECT_EQ(Stored(), kExpected);
  // At some point the view was told the link is connected.
  EXPECT_NE(std::find(view.linkStatus.begin(), view.linkStatus.end(), "connected"), view.linkStatus.end());
}

TEST_F(CaptureLinks, StatusTextTellsWhetherTheExchangeAnswers) {
  uint16_t closedPort = 0;
  {
    test::ExchangeStandIn gone;
    closedPort = gone.Port();
  }
  view.settings = {"COM1", {}, {}, {}, {}, "127.0.0.1", std::to_string(closedPort), "", "server"};
  capture.ButtonStartStop();
  ASSERT_TRUE(capture.IsStarted());
  const std::string refused = std::string("Connect failed: ") + std::strerror(ECONNREFUSED);
  ASSERT_TRUE(Pump([&] { return view.statusText == refused + ", retry in 2 s"; })) << view.statusText;
  // The view sees "Running...", then the bare error, then the error with the retry delay.
  EXPECT_EQ(view.statusTexts, (std::vector<std::string>{"Running...", refused, refused + ", retry in 2 s"}));

  capture.ButtonStartStop();
  queue.WaitAndDispatch(50ms);  // a word posted before the stop changes nothing
  // Stopping clears the status text.
  EXPECT_EQ(view.statusText, "");

  test::ExchangeStandIn exchange;
  view.settings.tcpPort = std::to_string(exchange.Port());
  capture.ButtonStartStop();
  ASSERT_TRUE(Pump([&] { return view.statusText == "Connected"; })) << view.statusText;
}

TEST_F(CaptureLinks, TcpLineArrivingDuringAnUploadIsHeldInOrder) {
  test::ExchangeStandIn exchange;
  view.settings = {std::nullopt, {}, {}, {}, {}, "127.0.0.1", std::to_string(exchange.Port()), "", "server"};
  capture.ButtonStartStop();
  ASSERT_TRUE(exchange.WaitForLogins(1));
  // The first line's upload lets events run; the next line arrives then.
  bool sent = false;
  // The flag makes the hook act once, even if it runs again; the pump inside waits until the
  // second line is held while the first upload is still running.
  uploader.script["first line from the exchange"].during = [&] {
    if (sent) return;
    sent = true;
    exchange.SendLine("second line from the exchange");
    Pump([&] { return read.HeldCount() == 1; }, 2s);
  };
  exchange.SendLine("first line from the exchange");
  // Both lines end up as records 1 and 2, in the order they were sent.
  ASSERT_TRUE(Pump([&] { return read.LastRec() == 2; }));
  EXPECT_EQ(Stored(), (std::vector<std::string>{"first line from the exchange", "second line from the exchange"}));
}

// Serial text that arrives during an upload is read and journaled at once,
// not left in the driver until the pass ends.
TEST_F(CaptureLinks, SerialLineArrivingDuringAnUploadIsHeldInOrder) {
  test::PtyPair pty;
  view.settings = {pty.SlavePath(), 9600, 8, 0, 0, "", "0", "", "server"};
  capture.ButtonStartStop();
  ASSERT_TRUE(capture.IsStarted());
  // Reads the single "\r\n" the start writes, so it does not mix with later reads.
  pty.Read(2);
  bool sent = false;
  bool held = false;
  uploader.script["first serial line of the test"].during = [&] {
    if (sent) return;
    sent = true;
    pty.Write("second serial line of the test\r\n");
    // Records whether the second line was held while the first upload was still in progress.
    held = Pump([&] { return read.HeldCount() == 1; }, 2s);
  };
  pty.Write("first serial line of the test\r\n");
  ASSERT_TRUE(Pump([&] { return read.LastRec() == 2; }));
  EXPECT_TRUE(held);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"first serial line of the test", "second serial line of the test"}));
}

// A process killed while lines are pending and held loses none of them.
TEST(CaptureCrash, KilledWhileLinesAreHeldLosesNothing) {
  test::TempHome home;
  test::PtyPair pty;
  const int lines = 6;
  auto text = [](int i) { return "call line number " + std::to_string(i) + " of the test"; };
  // The child runs the capture and never returns; the parent feeds it lines through the
  // pseudo-terminal, then kills it.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(30);  // never outlive a failed test
    ApplicationNameSet("Kx-PABX");
    RegistryObjectSet(std::make_unique<Class_HKCU>());
    test::RecordingView view;
    // The journal lives at its default path inside the temporary home, so the parent can reopen
    // the same file.
    basRead read(PendingJournal::Open(PendingJournal::DefaultPath()));
    test::StandInUploader uploader;
    read.SetUploader(&uploader);
    Capture* cap = nullptr;
    // The handler reaches the capture through cap, which is set just after the capture is made,
    // because the queue must exist first.
    NotifyQueue queue{[&](uint32_t m, uintptr_t w, intptr_t l) { cap->Dispatch(m, w, l); }};
    Capture capture(view, read, queue, nullptr);
    cap = &capture;
    // Line 0 is refused at once; on the retry timer's pass its upload never
    // ends, and the lines read meanwhile are held.
    int attempts = 0;
    uploader.fallback.outcome = LineUploader::Outcome::Refused;
    uploader.script[text(0)].during = [&] {
      // The first attempt returns at once and the line is refused; the second attempt never
      // returns, pumping events forever so that new lines are still read and held.
      if (++attempts == 1) return;
      for (;;) queue.WaitAndDispatch(50ms);
    };
    view.settings = {pty.SlavePath(), 9600, 8, 0, 0, "", "0", "", "server"};
    capture.ButtonStartStop();
    read.AcceptLine(text(0));
    queue.PostNotify(WM_TIMER, Capture::kRetryTimerId, 0);
    for (;;) queue.WaitAndDispatch(50ms);
  }
  struct Reaper {
    pid_t pid;
    // Kills and reaps the child on every way out of the parent's code, including a failed ASSERT.
    ~Reaper() {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } reaper{child};

  ASSERT_EQ(pty.Read(2), "\r\n");  // the child has started capture
  std::string more;
  for (int i = 1; i < lines; ++i) more += text(i) + "\r\n";
  ASSERT_TRUE(pty.Write(more));
  {
    auto journal = PendingJournal::Open(PendingJournal::DefaultPath());
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Polls the journal until all six lines are in it or 10 s have passed.
    while (journal->Count() < lines && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(10ms);
    ASSERT_EQ(journal->Count(), lines);
  }
  ::kill(child, SIGKILL);

  // A fresh reader on the same journal gets back all six lines as records 1 to 6, in order.
  basRead again(PendingJournal::Open(PendingJournal::DefaultPath()));
  ASSERT_EQ(again.LastRec(), lines);
  for (int i = 0; i < lines; ++i) {
    again.GoTo(i + 1);
    EXPECT_EQ(again.FieldGetString("BACA"), text(i));
  }
}

}  // namespace
}  // namespace kx
