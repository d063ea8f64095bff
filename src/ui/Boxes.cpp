/*
 * Shows message boxes and the save dialog through Qt, each on the UI thread by way of
 * RunOnUiThread. RunOnUiThread queues work from other threads to the application's event loop and
 * blocks the caller. The Toolkit messages fall back to HeadlessMessages when there is no
 * QApplication, or when the UI thread has not started the call within gUiWaitMs. A shared UiCall
 * links the waiting caller and the queued lambda: its flags, guarded by its mutex, decide whether
 * the work runs or is abandoned.
 */
#include "Boxes.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "QtBridge.h"
#include "Window.h"

namespace kx {

namespace {

// Milliseconds; atomic so that UiThreadWaitSet and waiting callers may run on different threads.
std::atomic<int64_t> gUiWaitMs{20000};

// A call handed to the UI thread. Once it has started the caller waits for
// its end (the operator may take long); a call that never started is
// abandoned and must not touch the caller's data any more.
struct UiCall {
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false;
  bool done = false;
  bool abandoned = false;
  std::function<void()> work;
};

// Only a QApplication, not a bare core or GUI application, can show widgets.
bool HaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

QWidget* Parent(Window* owner) { return owner ? owner->Widget() : nullptr; }

QMessageBox::Icon IconOf(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Error:
    case BoxIcon::Stop: return QMessageBox::Critical;
    case BoxIcon::Information: return QMessageBox::Information;
    case BoxIcon::Question: return QMessageBox::Question;
  }
  // Reached only for a value outside the enum's cases.
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButton Show(Window* owner, BoxIcon icon, const std::string& title, const std::string& text,
                                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
  QMessageBox box(IconOf(icon), ToQt(title), ToQt(text), buttons, Parent(owner));
  // Plain text, so that any markup in the message is shown as typed.
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(defaultButton);
  box.setWindowModality(Qt::ApplicationModal);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

class Toolkit final : public Messages {
 public:
  void Error(Window* owner, const std::string& caption, const std::string& text) override {
    // A false return means the UI thread never started the box, so the message goes out the
    // headless way instead.
    if (!HaveWidgets() ||
        !RunOnUiThread([&] { Show(owner, BoxIcon::Error, caption, text, QMessageBox::Ok, QMessageBox::Ok); }))
      HeadlessMessages().Error(owner, caption, text);
  }

  void Info(Window* owner, const std::string& caption, const std::string& text) override {
    if (!HaveWidgets() ||
        !RunOnUiThread([&] { Show(owner, BoxIcon::Information, caption, text, QMessageBox::Ok, QMessageBox::Ok); }))
      HeadlessMessages().Info(owner, caption, text);
  }

  bool YesNo(Window* owner, const std::string& title, const std::string& text, BoxIcon icon) override {
    bool yes = false;
    if (!HaveWidgets() || !RunOnUiThread([&] {
          QApplication::beep();
          // The default button is No, so pressing Enter answers No.
          yes = Show(owner, icon, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
                QMessageBox::Yes;
        }))
      return HeadlessMessages().YesNo(owner, title, text, icon);
    return yes;
  }

  std::string SaveFile(Window* owner, const std::string& proposedName, const std::string& caption) override {
    std::string chosen;
    if (!HaveWidgets() || !RunOnUiThread([&] {
          const QString name =
              QFileDialog::getSaveFileName(Parent(owner), ToQt(caption), QFile::decodeName(proposedName.c_str()),
                                           QString(), nullptr, QFileDialog::DontConfirmOverwrite);
          chosen = QFile::encodeName(name).toStdString();
        }))
      return HeadlessMessages().SaveFile(owner, proposedName, caption);
    return chosen;
  }
};

}  // namespace

bool RunOnUiThread(const std::function<void()>& work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  if (QThread::currentThread() == app->thread()) {
    work();
    return true;
  }
  // Shared so that the queued lambda can still run safely after an abandoning caller has returned.
  auto call = std::make_shared<UiCall>();
  call->work = work;
  QMetaObject::invokeMethod(
      app,
      [call] {
        {
          std::lock_guard lock(call->mutex);
          // The caller sets abandoned under the same lock. So the work either starts or is
          // abandoned, never both, and abandoned work never touches the caller's by-reference
          // captures.
          if (call->abandoned) return;
          call->started = true;
        }
        call->changed.notify_all();
        call->work();
        std::lock_guard lock(call->mutex);
        call->done = true;
        call->changed.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(call->mutex);
  // Only the start is bounded. For example, with 20000 ms and a UI thread busy for 25 s, the
  // caller gets false at 20 s and the lambda later returns without running.
  if (!call->changed.wait_for(lock, std::chrono::milliseconds(gUiWaitMs.load()), [&] { return call->started; })) {
    call->abandoned = true;
    return false;
  }
  // Once started, the wait is unbounded, since the operator may keep the box open.
  call->changed.wait(lock, [&] { return call->done; });
  return true;
}

void UiThreadWaitSet(std::chrono::milliseconds wait) { gUiWaitMs = wait.count(); }

Messages& ToolkitMessages() {
  // Constructed on first call and shared by every later call.
  static Toolkit toolkit;
  return toolkit;
}

void InstallToolkitMessages() { MessagesSet(&ToolkitMessages()); }

}  // namespace kx
