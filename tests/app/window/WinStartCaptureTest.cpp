// Capture through the main window over a pseudo-terminal: Start as the
// operator presses it, a line from the exchange reaching the grid of
// received lines, Stop, and closing the window while capture runs.
#include <QEvent>
#include <QObject>

#include "BoxSeam.h"
#include "Capture.h"
#include "PtyPair.h"
#include "RecordStore.h"
#include "WinStartFixture.h"
#include "bBrowser.h"
#include "basRead.h"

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

}  // namespace
}  // namespace kx
