// Capture through the main window over a pseudo-terminal: Start as the
// operator presses it, a line from the exchange reaching the grid of
// received lines, Stop, and closing the window while capture runs.
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <thread>

#include "BoxScript.h"
#include <cstring>
#include <sqlite3.h>

#include "Capture.h"
#include "ExchangeStandIn.h"
#include "FeedWhileUploadWaits.h"
#include "EventLoop.h"
#include "PendingEvents.h"
#include "PendingJournal.h"
#include "PtyPair.h"
#include "Serial.h"
#include "StatusBar.h"
#include "SentTestSupport.h"
#include "TestHttpServer.h"
#include "RecordStore.h"
#include "WaitUntil.h"
#include "WinStartFixture.h"
#include "bBrowserRead.h"
#include "basRead.h"
#include "basSent.h"
#include "bBrowserSent.h"

namespace kx {
namespace {

using namespace std::chrono_literals;

class WinStartCapture : public test::WinStartFixture {
 protected:
  void SetUp() override {
    WinStartFixture::SetUp();
    KxRegWriteString("Setting", "Port", pty.SlavePath());
    KxRegWriteString("Setting", "TCP", "");
    KxRegWriteString("Setting", "Http", "127.0.0.1:9");
    KxRegWriteDword("Setting", "BaudRate", 9600);
    KxRegWriteWord("Setting", "DataBits", 8);
  }

  std::string GridCell(int row, int column) {
    const QAbstractItemModel* model = window->oDCbRead->model();
    return model->data(model->index(row, column)).toString().toStdString();
  }

  test::ProxyEnv direct;  // uploads go straight to 127.0.0.1
  test::PtyPair pty;
};

TEST_F(WinStartCapture, StartReceivesLinesIntoTheGridAndStopEndsIt) {
  WinStart& w = Open();
  ASSERT_EQ(w.oDCPort->Text(), pty.SlavePath());
  w.oCCButtonStartStop->Click();
  ASSERT_TRUE(w.IsStarted());
  EXPECT_EQ(w.oCCButtonStartStop->Text(), "Stop");
  EXPECT_EQ(w.oDCStatusText->Text(), "Running...");
  EXPECT_FALSE(w.oDCPort->IsEnabled());
  EXPECT_FALSE(w.oCCButtonFilter->IsEnabled());
  EXPECT_EQ(pty.Read(2), "\r\n");
  EXPECT_EQ(KxRegGetStringEx("Setting", "Port", ""), pty.SlavePath());

  ASSERT_TRUE(pty.Write("31/05/24 08:15 201 01 02155"));
  ASSERT_TRUE(WaitFor([&] { return w.oDCStatusText->Text() == "Read: 31/05/24 08:15 201 01 02155"; }));
  ASSERT_TRUE(pty.Write("51234 00:01:05\r\n  DATE   TIME   EXT\r\n"));
  ASSERT_TRUE(WaitFor([&] { return w.oDCStatusText->Text() == "Running..." && w.ReadStore().LastRec() >= 1; }));
  ASSERT_EQ(w.ReadStore().LastRec(), 1);  // the caption line is rejected
  EXPECT_EQ(w.ReadStore().FieldGetString("BACA"), "31/05/24 08:15 201 01 0215551234 00:01:05");
  ASSERT_TRUE(WaitFor([&] { return w.oDCbRead->model()->rowCount() == 1; }));
  EXPECT_EQ(GridCell(0, w.oDCbRead->ColumnOfField("BACA")), "31/05/24 08:15 201 01 0215551234 00:01:05");

  w.oCCButtonStartStop->Click();
  EXPECT_FALSE(w.IsStarted());
  EXPECT_EQ(w.oCCButtonStartStop->Text(), "Start");
  EXPECT_TRUE(w.oDCPort->IsEnabled());
  EXPECT_TRUE(w.oCCButtonFilter->IsEnabled());
  EXPECT_EQ(w.oDCStatusText->Text(), "");
}

TEST_F(WinStartCapture, UploadedLinesMoveToTheSentGridAndTheRetryTickRetriesFailures) {
  test::HttpReply refuse;
  refuse.status = 500;
  refuse.reason = "Internal Server Error";
  refuse.body = "database is down";
  test::TestHttpServer server(refuse);
  KxRegWriteString("Setting", "Http", server.Address());
  WinStart& w = Open();
  w.ButtonStartStop();
  ASSERT_TRUE(w.IsStarted());
  EXPECT_EQ(w.SentStore().cHttpLokasi, server.Address());

  ASSERT_TRUE(pty.Write("31/05/24 08:15 201 01 0215551234 00:01:05\r\n"));
  // The events must run meanwhile: the port is read on this thread.
  ASSERT_TRUE(WaitFor([&] {
    return server.RequestCount() == 1 && !w.ReadStore().lOnProcess() && w.ReadStore().LastRec() == 1;
  }));
  w.ReadStore().GoTo(1);
  EXPECT_NE(w.ReadStore().FieldGetString("LASTERROR").find("database is down"), std::string::npos);
  EXPECT_EQ(w.SentStore().LastRec(), 0);
  // The failure box names the status and the server.
  w.CaptureControl().ShowErrorInfo();
  EXPECT_NE(w.oDCErrorInfo->Text().find("\nHTTP status 500: " + server.Address() + "\n"), std::string::npos)
      << w.oDCErrorInfo->Text();

  test::HttpReply accept;
  accept.body = test::kExampleAnswer;
  server.SetReply(accept);
  // The line came during this period: the tick after next retries it.
  w.Dispatch(Event{WM_TIMER, Capture::kRetryTimerId, 0});
  EXPECT_EQ(server.RequestCount(), 1u);
  w.Dispatch(Event{WM_TIMER, Capture::kRetryTimerId, 0});
  EXPECT_EQ(server.RequestCount(), 2u);
  EXPECT_EQ(w.ReadStore().LastRec(), 0);
  ASSERT_EQ(w.SentStore().LastRec(), 1);
  ASSERT_TRUE(WaitFor([&] { return w.oDCbSent->model()->rowCount() == 1 && w.oDCbRead->model()->rowCount() == 0; }));

  // Ticks of other timers are not the retry.
  w.Dispatch(Event{WM_TIMER, 1234, 0});
  EXPECT_EQ(server.RequestCount(), 2u);
}

// An upload the server keeps waiting does not hold up a TCP exchange: the
// window takes and journals each line that comes meanwhile, and the link
// asks for the next one.
TEST_F(WinStartCapture, AWaitingUploadDoesNotHoldUpTheExchange) {
  // As start-up does: uploads let the window's events run.
  struct Hook {
    std::function<void()> previous = SetPendingEventsHook([] { ProcessPendingEvents(); });
    ~Hook() { SetPendingEventsHook(previous); }
  } hook;
  test::TestHttpServer slow({.body = "ERROR: busy", .holdUntilReleased = true});
  test::ExchangeStandIn exchange("QWKTNZR");
  KxRegWriteString("Setting", "TCP", "127.0.0.1");
  KxRegWriteWord("Setting", "TCPPort", exchange.Port());
  KxRegWriteString("Setting", "Http", slow.Address());
  WinStart& w = Open();
  w.ButtonStartStop();
  ASSERT_TRUE(w.IsStarted());
  ASSERT_TRUE(exchange.WaitForLogins(1));

  test::FeedWhileUploadWaits exchangeSide(
      exchange, [&] { return slow.WaitForRequests(1, 5s); },
      [](const std::string& text) {
        const auto entries = PendingJournal::Open(PendingJournal::DefaultPath())->Load();
        return std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.line == text; });
      },
      [&] { slow.Release(); });
  const bool settled = WaitFor(
      [&] { return w.ReadStore().PendingCount() == 5 && slow.RequestCount() == 5 && !w.ReadStore().lOnProcess(); },
      20s);
  const auto held = exchangeSide.Join();
  EXPECT_TRUE(held.empty()) << "held up while the upload waited: " << held.front();
  EXPECT_TRUE(settled) << w.ReadStore().PendingCount() << " pending, " << slow.RequestCount() << " requests";
}

// Closing the window while an upload waits for a server that never answers
// ends the upload within seconds, not after its minute; the line stays in
// the journal for the next start.
TEST_F(WinStartCapture, ClosingDuringASilentUploadDoesNotWaitForIt) {
  struct Hook {
    std::function<void()> previous = SetPendingEventsHook([] { ProcessPendingEvents(); });
    ~Hook() { SetPendingEventsHook(previous); }
  } hook;
  test::TestHttpServer silent({.behaviour = test::HttpReply::Behaviour::NeverAnswer, .body = {}});
  test::ExchangeStandIn exchange("QWKTNZR");
  KxRegWriteString("Setting", "TCP", "127.0.0.1");
  KxRegWriteWord("Setting", "TCPPort", exchange.Port());
  KxRegWriteString("Setting", "Http", silent.Address());
  WinStart& w = Open();
  w.ButtonStartStop();
  ASSERT_TRUE(w.IsStarted());
  ASSERT_TRUE(exchange.WaitForLogins(1));
  const std::string line = "31/05/24 10:00 201 01 0215551234 00:01:05";
  ASSERT_TRUE(exchange.SendLine(line));
  // The close comes from the events the waiting upload lets run.
  bool closed = false;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (closed || silent.RequestCount() == 0 || !w.ReadStore().lOnProcess()) return;
    closed = true;
    w.Close();
  });
  closer.start(10);
  EXPECT_TRUE(WaitFor([&] { return closed && !w.ReadStore().lOnProcess(); }, 15s));
  EXPECT_EQ(silent.RequestCount(), 1u);
  const auto entries = PendingJournal::Open(PendingJournal::DefaultPath())->Load();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].line, line);
  // Ended by the close, not by the request's time-out.
  EXPECT_NE(entries[0].lastError.find("abandoned: the program is stopping"), std::string::npos)
      << entries[0].lastError;
}

TEST_F(WinStartCapture, ClosingWhileCaptureRunsClosesTheLinkFirst) {
  WinStart& w = Open();
  w.ButtonStartStop();
  ASSERT_TRUE(w.IsStarted());

  // Note the capture state at the moment the window leaves the screen.
  struct HideWatch : QObject {
    WinStart* window;
    int hides = 0;
    bool startedAtHide = true;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Hide) {
        ++hides;
        startedAtHide = window->IsStarted();
      }
      return false;
    }
  } watch;
  watch.window = &w;
  w.Widget()->installEventFilter(&watch);

  w.Close();
  EXPECT_EQ(watch.hides, 1);
  EXPECT_FALSE(watch.startedAtHide);
  EXPECT_FALSE(w.IsStarted());
  EXPECT_FALSE(w.HasTimer(Capture::kRetryTimerId));
  w.Widget()->removeEventFilter(&watch);
}

TEST_F(WinStartCapture, IncompleteSettingsKeepTheWindowStopped) {
  KxRegWriteString("Setting", "Http", "");
  WinStart& w = Open();
  BoxScript boxes;
  w.oCCButtonStartStop->Click();
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].text, "No HTTP set yet !");
  EXPECT_FALSE(w.IsStarted());
  EXPECT_TRUE(w.oDCHttp->IsEnabled());
}

TEST_F(WinStartCapture, TcpLinkOnPortZeroIsRefusedAndOtherwiseItsStateIsShown) {
  KxRegWriteString("Setting", "TCP", "127.0.0.1");
  KxRegWriteWord("Setting", "TCPPort", 0);
  WinStart& w = Open();
  BoxScript boxes;
  w.oCCButtonStartStop->Click();
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].text, "No Port or TCP set yet !");
  EXPECT_FALSE(w.IsStarted());
  EXPECT_EQ(w.Widget()->focusWidget(), w.oDCTCPPort->Widget());

  // Nothing listens there: the status text says so, and when it tries again.
  w.oDCTCPPort->SetText(std::to_string(test::ClosedPort()));
  w.oCCButtonStartStop->Click();
  ASSERT_TRUE(w.IsStarted());
  const QString refused = QString("Connect failed: ") + std::strerror(ECONNREFUSED) + ", retry in 2 s";
  EXPECT_TRUE(WaitFor([&] { return w.oDCStatusText->Text() == refused.toStdString(); })) << w.oDCStatusText->Text();
  w.oCCButtonStartStop->Click();
}

TEST_F(WinStartCapture, PickingALineShowsItsFailureAndDeleteRemovesIt) {
  WinStart& w = Open();
  w.ReadStore().AcceptLine("31/05/24 08:15 201 01 0215551234 00:01:05");
  w.ReadStore().AcceptLine("31/05/24 08:20 202 02 0811223344 00:12:40");
  w.ReadStore().GoTo(2);
  w.ReadStore().FieldPut("LASTERROR", "31/05/2024 08:20:00\r\nNo answer: caf\xE9   ");
  ASSERT_TRUE(WaitFor([&] { return w.oDCbRead->model()->rowCount() == 2; }));

  _bBrowser& grid = *w.oDCbRead;
  const int column = grid.ColumnOfField("BACA");
  auto click = [&](int row) {
    const QRect cell = grid.visualRect(grid.model()->index(row, column));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
  };
  click(1);
  EXPECT_EQ(w.oDCErrorInfo->Text(), "31/05/2024 08:20:00\nNo answer: caf\xE9");
  EXPECT_TRUE(w.oCCButtonDeleteRead->IsEnabled());
  click(0);
  EXPECT_EQ(w.oDCErrorInfo->Text(), "");
  EXPECT_FALSE(w.oCCButtonDeleteRead->IsEnabled());

  click(1);
  BoxScript boxes;
  boxes.Yes();
  w.oCCButtonDeleteRead->Click();
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].text, "Hapus record tersebut ?");
  ASSERT_EQ(w.ReadStore().LastRec(), 1);
  w.ReadStore().GoTo(1);
  EXPECT_EQ(w.ReadStore().FieldGetString("BACA"), "31/05/24 08:15 201 01 0215551234 00:01:05");
}

TEST_F(WinStartCapture, FilterButtonEditsTheRejectListInItsDialog) {
  WinStart& w = Open();
  bool edited = false;
  // The dialog is modal: act on it once it is up.
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) return;
    auto* grid = dialog->findChild<_bBrowser*>();
    RecordStore* rows = grid ? grid->Store() : nullptr;
    if (rows && rows->Append() && rows->FieldPut("FILTER", "TOTAL")) {
      rows->Commit();
      edited = true;
    }
    dialog->close();
  });
  w.oCCButtonFilter->Click();
  ASSERT_TRUE(edited);
  EXPECT_EQ(w.CaptureControl().aFilterRead,
            (std::vector<std::string>{"INCOMING", "DATE", "-------------", "TOTAL"}));
  EXPECT_EQ(KxRegGetStringEx("Filter", "Filter_004", ""), "TOTAL");

  // The next line with that word is dropped.
  w.ButtonStartStop();
  ASSERT_TRUE(w.IsStarted());
  ASSERT_TRUE(pty.Write("TOTAL CALLS TODAY 000123\r\n31/05/24 08:15 201 01 0215551234 00:01:05\r\n"));
  ASSERT_TRUE(WaitFor([&] { return w.ReadStore().LastRec() == 1; }));
  EXPECT_EQ(w.ReadStore().FieldGetString("BACA"), "31/05/24 08:15 201 01 0215551234 00:01:05");
}

// The exchange's answer to the login stays in the status bar, so an exchange
// that sends none (and loses a record at each login) can be told apart.
TEST_F(WinStartCapture, TheLoginAnswerIsShownInTheStatusBar) {
  test::ExchangeStandIn exchange("pw");
  exchange.SetLoginAnswer("SMDR ready \xB0\r\n");
  KxRegWriteString("Setting", "TCP", "127.0.0.1");
  KxRegWriteWord("Setting", "TCPPort", exchange.Port());
  KxRegWriteString("Setting", "TCPPassword", "pw");
  WinStart& w = Open();
  w.oCCButtonStartStop->Click();
  ASSERT_TRUE(w.IsStarted());
  ASSERT_TRUE(WaitFor([&] { return w.GetStatusBar()->Message() == "Login answer: SMDR ready \xB0"; }))
      << w.GetStatusBar()->Message();
  EXPECT_EQ(w.ReadStore().LastRec(), 0);
}

// A journal that refuses lines: the retry question and the status say so,
// the rest stays in the port until the journal takes lines again.
TEST_F(WinStartCapture, AJournalThatRefusesLinesIsAskedAboutAndTheLinkWaits) {
  const auto sql = [](const std::string& text) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(PendingJournal::DefaultPath().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  };
  BoxScript boxes;
  boxes.Yes().Yes();  // try again: still refused (twice, one refusal each)
  WinStart& w = Open();
  w.oCCButtonStartStop->Click();
  ASSERT_TRUE(w.IsStarted());
  ASSERT_EQ(pty.Read(2), "\r\n");
  sql("CREATE TRIGGER refuse BEFORE INSERT ON pending BEGIN SELECT RAISE(ABORT, 'full'); END");
  const std::string first = "31/05/24 08:15 201 01 0215551234 00:01:05";
  const std::string second = "31/05/24 08:16 202 01 0215551235 00:02:05";
  ASSERT_TRUE(pty.Write(first + "\r\n"));
  ASSERT_TRUE(WaitFor([&] { return !boxes.Shown().empty(); }));
  EXPECT_EQ(boxes.Shown()[0].title, "Open failed");
  EXPECT_EQ(boxes.Shown()[0].text.rfind("Cannot open file : " + PendingJournal::DefaultPath().string() + ", try again ?", 0),
            0u)
      << boxes.Shown()[0].text;
  EXPECT_NE(w.GetStatusBar()->Message().find("cannot store lines in"), std::string::npos);
  ASSERT_TRUE(pty.Write(second + "\r\n"));
  QTest::qWait(300);
  EXPECT_EQ(w.CaptureControl().LinesInHand().size(), 1u);
  EXPECT_EQ(w.CaptureControl().oSerial->ReceiverPending(), second.size() + 2);
  EXPECT_EQ(boxes.Shown().size(), 1u);  // asked again only a minute later

  sql("DROP TRIGGER refuse");
  w.CaptureControl().Dispatch(WM_TIMER, Capture::kRetryTimerId, 0);
  ASSERT_TRUE(WaitFor([&] { return w.ReadStore().LastRec() == 2; }));
  EXPECT_EQ(w.GetStatusBar()->Message(), "the journal takes lines again: 1 in hand stored");
  EXPECT_EQ(w.CaptureControl().LinesInHand().size(), 0u);

  // Closed while a line is in hand: the window says which before it goes.
  sql("CREATE TRIGGER refuse BEFORE INSERT ON pending BEGIN SELECT RAISE(ABORT, 'full'); END");
  const std::string third = "31/05/24 08:17 203 01 0215551236 00:03:05";
  ASSERT_TRUE(pty.Write(third + "\r\n"));
  ASSERT_TRUE(WaitFor([&] { return w.CaptureControl().LinesInHand().size() == 1; }));
  EXPECT_EQ(boxes.Shown().size(), 2u);
  w.Close();
  ASSERT_EQ(boxes.Shown().back().kind, BoxRequest::Kind::Error);
  EXPECT_EQ(boxes.Shown().back().text, "These lines from the exchange could not be stored:\r\n" + third);
}

}  // namespace
}  // namespace kx
