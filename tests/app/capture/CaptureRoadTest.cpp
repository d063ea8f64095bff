// Faults on the road of a line from a real link into a real journal: bytes
// the exchange sends are kept as they came, and a journal that refuses to
// store a line makes the link take nothing more until it can.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "Capture.h"
#include "ErrorHandler.h"
#include "ErrorSettings.h"
#include "ExchangeStandIn.h"
#include "NotifyQueue.h"
#include "PendingJournal.h"
#include "PtyPair.h"
#include "RecordingView.h"
#include "StandInUploader.h"
#include "TempHive.h"
#include "Serial.h"
#include "basRead.h"

namespace kx {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// Every INSERT into the journal fails until the trigger goes, as on a full disk.
void CaptureRoad_Refuse();

class CaptureRoad : public ::testing::Test {
 protected:
  void SetUp() override { read.SetUploader(&uploader); }
  void TearDown() override { capture.CloseConnect(); }

  bool Pump(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      queue.WaitAndDispatch(20ms);
    }
    return true;
  }
  // Lets the owner's side run for a while, whatever happens.
  void PumpFor(std::chrono::milliseconds period) {
    Pump([] { return false; }, period);
  }
  Lines Journaled() const {
    Lines lines;
    for (const auto& e : read.Journal()->Load()) lines.push_back(e.line);
    return lines;
  }
  // Every INSERT into the journal fails until Mend, as on a full disk.
  static void Refuse() { CaptureRoad_Refuse(); }
  static void Mend() { Sql("DROP TRIGGER refuse"); }
  static void Sql(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(PendingJournal::DefaultPath().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  test::TempHive hive;
  test::RecordingView view;
  basRead read{PendingJournal::Open(PendingJournal::DefaultPath())};
  test::StandInUploader uploader;
  NotifyQueue queue{[this](uint32_t m, uintptr_t w, intptr_t l) { capture.Dispatch(m, w, l); }};
  Capture capture{view, read, queue, nullptr};
};

// A NUL is a byte like any other: inside a line it stays there, as padding
// after a line end it is part of the next line, and nothing is merged.
void CaptureRoad_Refuse() {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(PendingJournal::DefaultPath().c_str(), &db), SQLITE_OK);
  const char* sql = "CREATE TRIGGER refuse BEFORE INSERT ON pending BEGIN SELECT RAISE(ABORT, 'full'); END";
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST_F(CaptureRoad, NulBytesOverTcpAreKeptAsData) {
  test::ExchangeStandIn exchange;
  view.settings = {std::nullopt, {}, {}, {}, {}, "127.0.0.1", std::to_string(exchange.Port()), "", "server"};
  capture.ButtonStartStop();
  ASSERT_TRUE(exchange.WaitForLogins(1));
  const std::string first("31/05/24 08:15 201 \0 0215551234 00:01:05", 40);
  const std::string second("\0\0" "31/05/24 08:20 202 02 0811223344", 34);
  ASSERT_TRUE(exchange.SendRaw(first + "\r\n" + second + "\r\n"));
  ASSERT_TRUE(Pump([&] { return read.LastRec() == 2 && queue.Pending() == 0 && !read.lOnProcess(); }));
  EXPECT_EQ(test::StoredLines(read), (Lines{first, second}));
  EXPECT_EQ(Journaled(), (Lines{first, second}));
  // Nothing was sent (no address), so the last pass tried both.
  ASSERT_GE(uploader.tried.size(), 2u);
  EXPECT_EQ(Lines(uploader.tried.end() - 2, uploader.tried.end()), (Lines{first, second}));
}

// The login answer is shown, and still never taken for a call record.
TEST_F(CaptureRoad, TheLoginAnswerIsShownNotStored) {
  test::ExchangeStandIn exchange;
  exchange.SetLoginAnswer("SMDR ready, 3 records waiting\r\n");
  view.settings = {std::nullopt, {}, {}, {}, {}, "127.0.0.1", std::to_string(exchange.Port()), "", "server"};
  capture.ButtonStartStop();
  ASSERT_TRUE(exchange.WaitForPolls(1));
  ASSERT_TRUE(Pump([&] { return !view.loginAnswers.empty(); }));
  EXPECT_EQ(view.loginAnswers, Lines{"SMDR ready, 3 records waiting"});
  EXPECT_EQ(read.LastRec(), 0);
}

// While the journal refuses lines, the line already taken is kept in hand,
// the link asks the exchange for nothing more, and once the journal takes
// lines again everything follows in order.
TEST_F(CaptureRoad, AJournalThatRefusesLinesHoldsTheLink) {
  const Lines calls = {"31/05/24 08:15 201 01 0215551234 00:01:05", "31/05/24 08:16 202 01 0215551235 00:02:05",
                       "31/05/24 08:17 203 01 0215551236 00:03:05"};
  struct Road {
    const char* name;
    std::function<void()> start;
    std::function<void(const std::string&)> send;
    // Whether the exchange still holds the two lines sent after the refusal
    // (no poll since `polls`; on the serial line, all their bytes unread).
    std::function<bool(int polls)> holds;
  };
  test::ExchangeStandIn exchange;
  test::PtyPair pty;
  const Road roads[] = {
      {"tcp",
       [&] {
         view.settings = {std::nullopt, {}, {}, {}, {}, "127.0.0.1", std::to_string(exchange.Port()), "", "server"};
         capture.ButtonStartStop();
         ASSERT_TRUE(exchange.WaitForPolls(1));
       },
       [&](const std::string& line) { ASSERT_TRUE(exchange.SendLine(line)); },
       [&](int polls) { return exchange.Polls() == polls; }},
      {"serial",
       [&] {
         view.settings = {pty.SlavePath(), 9600, 8, 0, 0, "", "0", "", "server"};
         capture.ButtonStartStop();
         ASSERT_EQ(pty.Read(2), "\r\n");
       },
       [&](const std::string& line) { ASSERT_TRUE(pty.Write(line + "\r\n")); },
       [&](int) { return capture.oSerial->ReceiverPending() == calls[1].size() + calls[2].size() + 4; }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    view.journalNotices.clear();
    road.start();
    ASSERT_TRUE(capture.IsStarted());
    Refuse();
    road.send(calls[0]);
    ASSERT_TRUE(Pump([&] { return capture.LinesInHand().size() == 1; }));
    ASSERT_EQ(view.journalNotices.size(), 1u);
    EXPECT_NE(view.journalNotices[0].find("1 in hand"), std::string::npos) << view.journalNotices[0];

    const int polls = exchange.Polls();
    road.send(calls[1]);
    road.send(calls[2]);
    capture.Dispatch(WM_TIMER, Capture::kRetryTimerId, 0);  // still refused
    PumpFor(300ms);
    EXPECT_EQ(Lines(capture.LinesInHand().begin(), capture.LinesInHand().end()), Lines{calls[0]});
    EXPECT_TRUE(road.holds(polls)) << "the exchange was asked for more";
    EXPECT_TRUE(Journaled().empty());
    EXPECT_EQ(view.journalNotices.size(), 1u);  // told once, not at every tick

    Mend();
    capture.Dispatch(WM_TIMER, Capture::kRetryTimerId, 0);
    ASSERT_TRUE(Pump([&] { return read.LastRec() == 3; }));
    EXPECT_TRUE(capture.LinesInHand().empty());
    EXPECT_EQ(test::StoredLines(read), calls);
    EXPECT_EQ(Journaled(), calls);

    capture.ButtonStartStop();
    while (read.LastRec() > 0) {
      read.GoTo(1);
      read.Delete();
    }
  }
}

// A refusal that lasts is told again once per notice period, not at every tick.
TEST_F(CaptureRoad, ALastingRefusalIsToldOncePerPeriod) {
  capture.journalNoticePeriod = 300ms;
  Refuse();
  capture.ProcessText("31/05/24 08:15 201 01 0215551234 00:01:05\r\n");
  ASSERT_EQ(view.journalNotices.size(), 1u);
  capture.Dispatch(WM_TIMER, Capture::kRetryTimerId, 0);
  EXPECT_EQ(view.journalNotices.size(), 1u);
  std::this_thread::sleep_for(400ms);
  capture.Dispatch(WM_TIMER, Capture::kRetryTimerId, 0);
  EXPECT_EQ(view.journalNotices.size(), 2u);
  Mend();
  capture.Dispatch(WM_TIMER, Capture::kRetryTimerId, 0);
  EXPECT_TRUE(capture.LinesInHand().empty());
  EXPECT_EQ(Journaled().size(), 1u);
}

// The operator gives up waiting for the journal: the program ends, and the
// report that ends it (shown and logged) lists the lines not stored.
TEST(CaptureGiveUp, EndingListsTheLinesInHand) {
  test::TempHive hive;
  PendingJournal::Open(PendingJournal::DefaultPath());  // made, then refusing
  CaptureRoad_Refuse();
  const std::string first = "31/05/24 08:15 201 01 0215551234 00:01:05";
  const std::string second = "31/05/24 08:16 202 01 0215551235 00:02:05";
  const std::filesystem::path logDir = LogDirSet(hive.path());
  struct Restore {
    std::filesystem::path dir;
    ~Restore() { LogDirSet(dir); }
  } restore{logDir};
  int err[2];
  ASSERT_EQ(::pipe(err), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(20);
    ::dup2(err[1], 2);
    test::RecordingView view;
    view.keepWaiting = false;  // the retry question answered No
    basRead read(PendingJournal::Open(PendingJournal::DefaultPath()));
    NotifyQueue queue{[](uint32_t, uintptr_t, intptr_t) {}};
    Capture capture(view, read, queue, nullptr);
    capture.ProcessText(first + "\r\n" + second + "\r\n");
    ::_exit(0);
  }
  ::close(err[1]);
  std::string said;
  char buf[4096];
  for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<std::size_t>(n));
  ::close(err[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kErrorExitStatus);
  const std::string list = "These lines from the exchange could not be stored:\r\n" + first + "\r\n" + second;
  EXPECT_NE(said.find(list), std::string::npos) << said;
  std::ifstream log(ErrorLogPath(), std::ios::binary);
  const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(logged.find(first), std::string::npos) << logged;
  EXPECT_NE(logged.find(second), std::string::npos);
}

}  // namespace
}  // namespace kx
