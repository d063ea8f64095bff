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
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace kx {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

bool HaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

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
  void CopyToClipboard(const std::string& text) override {
    if (!HaveWidgets()) return;
    RunOnUiThread([&] { QGuiApplication::clipboard()->setText(Text(text)); });
  }

  void ShowReport(const std::string& report, const std::string& boxText) override {
    if (!HaveWidgets()) return HeadlessPresenter().ShowReport(report, boxText);
    // Standard error gets the report too: the box may never be answered.
    HeadlessPresenter().ShowReport(report, boxText);
    RunOnUiThread([&] { ShowReportBox(report, boxText); });
  }
};

}  // namespace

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
  InstallToolkitMessages();
  InstallQtFatalHandler();
}

}  // namespace kx
