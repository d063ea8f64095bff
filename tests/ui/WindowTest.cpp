/*
 * Exercises window behaviour through Recording windows, which log every event reaching Dispatch
 * and count Close and PostInit calls. The tests cover timer ticks arriving as WM_TIMER with their
 * id, each way of ending a modal dialog, forms that quit the event loop on close, and a dialog
 * outliving its owner. They also cover the status-bar clock, a popup splash removed by a one-shot
 * timer, and ProcessPendingEvents. Each test builds its own windows and runs events through
 * WaitFor or the loop functions.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>

#include "EventLoop.h"
#include "PushButton.h"
#include "StatusBar.h"
#include "TestWindows.h"

namespace kx {
namespace {

using test::RecordingDialog;
using test::RecordingForm;
using test::WaitFor;

// Counts the ticks of one timer id; for example, the events [tick 7, tick 8888, tick 7] with id 7
// give 2.
size_t TicksOf(const std::vector<Event>& events, uint32_t id) {
  size_t n = 0;
  for (const Event& e : events)
    if (e.msg == WM_TIMER && e.wParam == id) ++n;
  return n;
}

TEST(WindowTimers, TicksReachDispatchWithTheirIdUntilKilled) {
  RecordingForm form(nullptr, Size{100, 50});
  // Two timers with different periods, so the check must see ticks carrying both ids.
  form.RegisterTimer(8888, 20);
  form.RegisterTimer(7, 30);
  ASSERT_TRUE(WaitFor([&] { return TicksOf(form.events, 8888) >= 3 && TicksOf(form.events, 7) >= 2; }));
  for (const Event& e : form.events) EXPECT_EQ(e.msg, WM_TIMER);

  form.KillTimer(8888);
  EXPECT_FALSE(form.HasTimer(8888));
  // Snapshots the counts, then waits for three more ticks of timer 7 (at least 90 ms) and checks
  // that 8888 gained none.
  const size_t killed = TicksOf(form.events, 8888);
  const size_t other = TicksOf(form.events, 7);
  ASSERT_TRUE(WaitFor([&] { return TicksOf(form.events, 7) >= other + 3; }));
  EXPECT_EQ(TicksOf(form.events, 8888), killed);
}

TEST(WindowTimers, ATickMayKillItsOwnTimer) {
  RecordingForm form(nullptr, Size{100, 50});
  // The handler kills timer 1 during its own first tick; exactly one tick of 1 is expected while
  // timer 2 keeps going.
  form.onEvent = [&](const Event& e) {
    if (e.msg == WM_TIMER && e.wParam == 1) form.KillTimer(1);
  };
  form.RegisterTimer(1, 10);
  form.RegisterTimer(2, 10);
  ASSERT_TRUE(WaitFor([&] { return TicksOf(form.events, 2) >= 5; }));
  EXPECT_EQ(TicksOf(form.events, 1), 1u);
}

// Each way of ending a modal dialog runs its Close once and ends ShowModal.
TEST(ModalDialog, EveryWayOfClosingRunsClose) {
  // Each case gives a name for failure messages, the action that ends the dialog, and the expected
  // ShowModal result. Only the button ends through EndDialog(3); the others expect 0.
  struct Way {
    const char* name;
    std::function<void(RecordingDialog&, PushButton&)> close;
    int result;
  };
  const Way ways[] = {
      {"close box", [](RecordingDialog& d, PushButton&) { d.Widget()->close(); }, 0},
      {"Escape", [](RecordingDialog& d, PushButton&) { QTest::keyClick(d.Widget(), Qt::Key_Escape); }, 0},
      {"button", [](RecordingDialog&, PushButton& b) { QTest::mouseClick(b.Widget(), Qt::LeftButton); }, 3},
      {"direct", [](RecordingDialog& d, PushButton&) { d.Close(); }, 0},
  };
  FormWindow owner(nullptr, Size{200, 100});
  owner.Show();
  for (const Way& way : ways) {
    // A fresh dialog for each way, so its counters start at zero.
    RecordingDialog dialog(&owner, Size{165, 194});
    PushButton close(dialog, 100, Rect{2, 174, 160, 18}, "Close");
    close.OnClick([&] { dialog.EndDialog(3); });
    // The zero-delay timer on the dialog runs the action inside ShowModal's loop, after the dialog
    // is up.
    QTimer::singleShot(0, dialog.Widget(), [&] { way.close(dialog, close); });

    EXPECT_EQ(dialog.ShowModal(), way.result) << way.name;
    EXPECT_EQ(dialog.closes, 1) << way.name;
    EXPECT_EQ(dialog.postInits, 1) << way.name;
    EXPECT_FALSE(dialog.IsVisible()) << way.name;
  }
}

TEST(ModalDialog, ACloseThatRefusesKeepsTheDialogOpen) {
  RecordingDialog dialog(nullptr, Size{165, 194});
  // The close box and Escape both reach Close, which refuses, so the dialog stays visible.
  // EndDialog then counts as the third Close, which is why closes is expected to be 3.
  dialog.allowClose = false;
  QTimer::singleShot(0, dialog.Widget(), [&] {
    dialog.Widget()->close();
    QTest::keyClick(dialog.Widget(), Qt::Key_Escape);
    EXPECT_TRUE(dialog.IsVisible());
    dialog.allowClose = true;
    dialog.EndDialog(5);
  });
  EXPECT_EQ(dialog.ShowModal(), 5);
  EXPECT_EQ(dialog.closes, 3);
}

TEST(FormWindowClose, QuitOnCloseEndsTheEventLoopAfterClose) {
  RecordingForm form(nullptr, Size{100, 50});
  form.SetQuitOnClose(true);
  // A long timer that must be gone after the close.
  form.RegisterTimer(8888, 15000);
  form.Show();
  EXPECT_EQ(form.postInits, 1);
  // The close is queued so that it happens while RunEventLoop is running; quit-on-close then ends
  // the loop with 0.
  QTimer::singleShot(0, form.Widget(), [&] { form.Widget()->close(); });
  EXPECT_EQ(RunEventLoop(), 0);
  EXPECT_EQ(form.closes, 1);
  EXPECT_FALSE(form.IsVisible());
  EXPECT_FALSE(form.HasTimer(8888));  // a closed window gets no ticks
  // A second Show must not run PostInit again.
  form.Show();
  EXPECT_EQ(form.postInits, 1);  // once only
}

TEST(FormWindowClose, ClosedBeforeTheLoopStartsTheLoopEndsAtOnce) {
  RecordingForm form(nullptr, Size{100, 50});
  form.SetQuitOnClose(true);
  form.Show();
  // The form is closed before the loop starts; RunEventLoop must still return at once with 0.
  form.Close();
  EXPECT_FALSE(form.IsVisible());
  EXPECT_EQ(RunEventLoop(), 0);
}

TEST(FormWindowClose, CloseBoxOfAFormWithoutQuitLeavesTheLoopAlone) {
  RecordingForm form(nullptr, Size{100, 50});
  form.Show();
  // Without quit-on-close this close leaves the loop running, so the test queues its own
  // RequestQuit. ran proves the loop actually ran the queued call.
  form.Widget()->close();
  EXPECT_EQ(form.closes, 1);
  bool ran = false;
  QTimer::singleShot(0, [&] {
    ran = true;
    RequestQuit();
  });
  EXPECT_EQ(RunEventLoop(), 0);
  EXPECT_TRUE(ran);
}

TEST(DialogOwner, ADialogWhoseOwnerGoesFirstCanStillBeDestroyed) {
  auto owner = std::make_unique<FormWindow>(nullptr, Size{100, 50});
  RecordingDialog dialog(owner.get(), Size{165, 194});
  auto close = std::make_unique<PushButton>(dialog, 100, Rect{2, 174, 160, 18}, "Close");
  // The owner goes first, taking the button's widget with it; the button object must still be
  // destroyable afterwards.
  owner.reset();
  close.reset();  // its widget went with the owner's
}

TEST(StatusBarClock, ShowsTheTime) {
  RecordingForm form(nullptr, Size{100, 50});
  StatusBar& bar = form.ShowStatusBar();
  // A second ShowStatusBar returns the same bar.
  EXPECT_EQ(&bar, &form.ShowStatusBar());
  form.Show();
  bar.SetMessage("Running...");
  EXPECT_EQ(bar.Message(), "Running...");
  const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
  EXPECT_TRUE(time.match(QString::fromStdString(bar.ClockText())).hasMatch()) << bar.ClockText();
  const std::string first = bar.ClockText();
  // Waits up to 3 s for the clock text to change, so the clock must tick at least once within that
  // time.
  ASSERT_TRUE(WaitFor([&] { return bar.ClockText() != first; }, std::chrono::seconds(3)));
}

// A popup dialog whose Timer destroys it. Counting Timer and Close calls shows that the tick
// removes it without any Close.
class Splash : public DialogWindow {
 public:
  Splash() : DialogWindow(nullptr, Size{380, 172}, Style::Popup) {}
  void Timer() override {
    ++timers;
    Destroy();
  }
  void Close() override {
    ++closes;
    DialogWindow::Close();
  }
  int timers = 0;
  int closes = 0;
};

TEST(PopupDialog, ShowsModelessOnTopAndGoesWhenItsOneShotTimerFires) {
  Splash splash;
  splash.CenterOnScreen();
  splash.Show();
  const QRect place = splash.Widget()->geometry();
  splash.SetTopmost();
  EXPECT_TRUE(splash.IsVisible());
  // SetTopmost must not move or resize the popup.
  EXPECT_EQ(splash.Widget()->geometry(), place);
  EXPECT_FALSE(splash.IsModal());
  const Qt::WindowFlags flags = splash.Widget()->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(flags & Qt::FramelessWindowHint);
  splash.StartOneShotTimer(1);
  ProcessPendingEvents();  // start-up goes on while the splash is up
  EXPECT_TRUE(splash.IsVisible());
  ASSERT_TRUE(WaitFor([&] { return !splash.IsVisible(); }));
  EXPECT_EQ(splash.timers, 1);
  EXPECT_EQ(splash.closes, 0);  // destroyed, not closed
  // A further 50 ms confirms the one-shot timer does not fire again.
  QTest::qWait(50);
  EXPECT_EQ(splash.timers, 1);  // once
}

TEST(EventProcessing, ProcessPendingEventsRunsWhatIsWaitingAndReturns) {
  int ran = 0;
  QObject context;
  // Queued calls run only when events are processed, so ran stays 0 until ProcessPendingEvents.
  QMetaObject::invokeMethod(&context, [&] { ++ran; }, Qt::QueuedConnection);
  QMetaObject::invokeMethod(&context, [&] { ++ran; }, Qt::QueuedConnection);
  EXPECT_EQ(ran, 0);
  ProcessPendingEvents();
  EXPECT_EQ(ran, 2);
  ProcessPendingEvents();  // nothing waits: returns at once
  EXPECT_EQ(ran, 2);
}

}  // namespace
}  // namespace kx
