#include "ErrorUi.h"

#include "Boxes.h"
#include "ErrorPresenter.h"
#include "ErrorSettings.h"
#include "Process.h"
#include "ReportProgram.h"
#include "ReportTexts.h"
#include "QtFatalMessages.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace kx {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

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

// Widgets live on the UI thread: a call from another thread runs there.
// False when the UI thread did not take it up in time (it may be waiting
// for the very thread that failed); the caller then goes on without a box.
bool OnUiThread(std::function<void()> work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (QThread::currentThread() == app->thread()) {
    work();
    return true;
  }
  auto call = std::make_shared<UiCall>();
  call->work = std::move(work);
  QMetaObject::invokeMethod(app, [call] {
    {
      std::lock_guard lock(call->mutex);
      if (call->abandoned) return;
      call->started = true;
    }
    call->changed.notify_all();
    call->work();
    std::lock_guard lock(call->mutex);
    call->done = true;
    call->changed.notify_all();
  }, Qt::QueuedConnection);
  std::unique_lock lock(call->mutex);
  if (!call->changed.wait_for(lock, std::chrono::milliseconds(gUiWaitMs.load()), [&] { return call->started; })) {
    call->abandoned = true;
    return false;
  }
  call->changed.wait(lock, [&] { return call->done; });
  return true;
}

bool HaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

void ShowBox(QWidget* owner, QMessageBox::Icon icon, const std::string& caption, const std::string& text) {
  QMessageBox box(icon, Text(caption), Text(text), QMessageBox::Ok, owner ? owner->window() : nullptr);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

// The report on the clipboard, the box with the snapshot offer, the snapshot.
void ShowReportBox(const std::string& report, const std::string& boxText) {
  QGuiApplication::clipboard()->setText(Text(report));
  QTimer timer;
  timer.setInterval(500);
  QObject::connect(&timer, &QTimer::timeout, &ErrorWindowTimer);
  timer.start();
  QApplication::beep();
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), Text(boxText), QMessageBox::Yes | QMessageBox::No);
  box.setDefaultButton(QMessageBox::No);
  box.setWindowModality(Qt::ApplicationModal);
  const int answer = box.exec();
  timer.stop();
  if (answer == QMessageBox::Yes) {
    // Yes before the first tick: the screen is taken when saving.
    const QImage capture = ErrorWindowCaptureGet();
    SaveScreenToJpg(nullptr, capture.isNull() ? nullptr : &capture);
  }
}

class QtPresenter final : public ErrorPresenter {
 public:
  bool Ask(const std::string& caption, const std::string& text) override {
    if (!HaveWidgets()) return HeadlessPresenter().Ask(caption, text);
    bool yes = false;
    // The toolkit's question: a beep, and No as the default, so a hurried
    // Enter does not retry for ever.
    const bool shown = OnUiThread([&] { yes = YesNoBox(nullptr, caption, text, BoxIcon::Question); });
    return shown ? yes : HeadlessPresenter().Ask(caption, text);
  }

  void ShowError(QWidget* owner, const std::string& caption, const std::string& text) override {
    if (!HaveWidgets()) return HeadlessPresenter().ShowError(owner, caption, text);
    if (!OnUiThread([&] { ShowBox(owner, QMessageBox::Critical, caption, text); }))
      HeadlessPresenter().ShowError(owner, caption, text);
  }

  void ShowInfo(QWidget* owner, const std::string& caption, const std::string& text) override {
    if (!HaveWidgets()) return HeadlessPresenter().ShowInfo(owner, caption, text);
    if (!OnUiThread([&] { ShowBox(owner, QMessageBox::Information, caption, text); }))
      HeadlessPresenter().ShowInfo(owner, caption, text);
  }

  void CopyToClipboard(const std::string& text) override {
    if (!HaveWidgets()) return;
    OnUiThread([&] { QGuiApplication::clipboard()->setText(Text(text)); });
  }

  void ShowReport(const std::string& report, const std::string& boxText) override {
    if (!HaveWidgets()) return HeadlessPresenter().ShowReport(report, boxText);
    // Standard error gets the report too: the box may never be answered.
    HeadlessPresenter().ShowReport(report, boxText);
    OnUiThread([&] { ShowReportBox(report, boxText); });
  }
};

}  // namespace

void ErrorUiWaitSet(std::chrono::milliseconds wait) { gUiWaitMs = wait.count(); }

bool ErrorReportWanted(int argc, char** argv) { return argc == 2 && std::strcmp(argv[1], kErrorReportArgument) == 0; }

int RunErrorReport() {
  std::string input;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    input.append(buffer, static_cast<size_t>(n));
  }
  const std::optional<ReportHandOff> handOff = ParseReportHandOff(input);
  if (!handOff) {
    std::fprintf(stderr, "kx-pabx: %s: no error report on standard input\n", kErrorReportArgument);
    return 2;
  }
  InstallErrorUi();  // the snapshot's boxes are the toolkit's too
  LanguageSet(handOff->language);
  ErrorRemarkSet(handOff->remark);
  const ErrorRecord* record = handOff->record ? &*handOff->record : nullptr;
  const std::string report =
      ErrorWindowText(record, handOff->message, handOff->frames.data(), handOff->frames.size());
  ShowReportBox(report, ErrorWindowBoxText(report, handOff->logFile));
  // Returning from main ends the application object normally, which hands
  // the clipboard to the desktop's clipboard manager.
  return 0;
}

void InstallErrorUi() {
  static QtPresenter presenter;
  ErrorPresenterSet(&presenter);
  InstallQtFatalHandler();
}

}  // namespace kx
