// A windowed program that fails on purpose, run by the report window tests
// under the offscreen platform: errors_ui_child <dir> <scenario> [args].
// A script answers each box and dialog as an operator would and prints
// what it saw on standard output, one line per box.
#include "Boxes.h"
#include "ErrorHandler.h"
#include "ErrorSettings.h"
#include "ErrorUi.h"
#include "Process.h"
#include "ReportProgram.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QMessageBox>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

std::string gDir;
std::string gAnswer = "no";  // yes or no
std::string gSaveAs;

volatile int* gNowhere = nullptr;

// The sanitizers would stop at the null store before the fault handler sees it.
__attribute__((noinline, no_sanitize("undefined", "address"))) void CrashHere() { *gNowhere = 1; }

std::string OneLine(const QString& text) {
  std::string s = text.toStdString(), out;
  for (char c : s) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out;
}

void Print(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void Click(QMessageBox* box, QMessageBox::StandardButton which) {
  if (QAbstractButton* button = box->button(which)) button->click();
}

void AnswerMessageBox(QMessageBox* box) {
  const QString caption = box->windowTitle();
  const bool yesNo = box->button(QMessageBox::Yes) != nullptr;
  if (caption == "Error" && yesNo) {
    // The report box: Yes only once the screen has been captured.
    if (gAnswer == "yes" && kx::ErrorWindowCaptureGet().isNull()) return;
    Print("REPORT-BOX:" + OneLine(box->text()));
    Print("CLIPBOARD:" + OneLine(QGuiApplication::clipboard()->text()));
  } else if (yesNo) {
    Print("ASK:" + OneLine(caption) + "|" + OneLine(box->text()));
    Print(std::string("DEFAULT:") + (static_cast<QAbstractButton*>(box->defaultButton()) == box->button(QMessageBox::No) ? "No" : "Yes"));
    if (gAnswer == "yes") std::filesystem::create_directories(gDir + "/missing");
  } else {
    Print("BOX:" + OneLine(caption) + "|" + OneLine(box->text()));
    box->setProperty("kxAnswered", true);
    Click(box, QMessageBox::Ok);
    return;
  }
  box->setProperty("kxAnswered", true);
  Click(box, gAnswer == "yes" ? QMessageBox::Yes : QMessageBox::No);
}

void AnswerFileDialog(QFileDialog* dialog) {
  Print("DIALOG:" + OneLine(dialog->windowTitle()) + "|" + OneLine(dialog->selectedFiles().value(0)));
  dialog->setProperty("kxAnswered", true);
  // Typed into the name field, as the operator does.
  const QString name = QString::fromStdString(gDir + "/" + gSaveAs);
  if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit"))
    edit->setText(name);
  else
    dialog->selectFile(name);
  static_cast<QDialog*>(dialog)->accept();  // as the Save button does
}

// Looks at the modal window in front, as an operator would.
void Operator() {
  QWidget* front = QApplication::activeModalWidget();
  if (!front || front->property("kxAnswered").toBool()) return;
  if (auto* box = qobject_cast<QMessageBox*>(front)) AnswerMessageBox(box);
  else if (auto* dialog = qobject_cast<QFileDialog*>(front)) AnswerFileDialog(dialog);
}

// The application's own guard around event handlers.
class Application : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      kx::ReportException(std::current_exception(), "event handler");
    }
  }
};

void OpenWithRetry() {
  const std::string path = gDir + "/missing/journal.db";
  int fd = -1;
  kx::RetryFileOperation(path, "open", [&] {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    return fd >= 0;
  });
  ::close(fd);
  Print("opened");
  QApplication::exit(0);
}

const char* Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The report-only process the failing one starts: the same operator
// answers its box, told by the environment what to do.
int ReportOnly(int argc, char** argv) {
  gDir = Env("KX_TEST_DIR");
  gAnswer = Env("KX_TEST_ANSWER");
  gSaveAs = Env("KX_TEST_SAVE_AS");
  QApplication app(argc, argv);
  QTimer operatorTimer;
  QObject::connect(&operatorTimer, &QTimer::timeout, &Operator);
  operatorTimer.start(20);
  Print("REPORT-PROCESS:" + std::to_string(::getpid()));
  return kx::RunErrorReport();
}

}  // namespace

int main(int argc, char** argv) {
  if (kx::ErrorReportWanted(argc, argv)) return ReportOnly(argc, argv);
  if (argc < 3) return 2;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  gDir = argv[1];
  const std::string scenario = argv[2];
  kx::ApplicationNameSet("Kx-PABX");
  kx::AppReleaseSet(kx::BuildReleaseText());
  kx::LanguageSet(1);
  kx::LogDirSet(gDir);
  kx::InstallErrorHandlers();

  Application app(argc, argv);
  kx::InstallErrorUi();
  kx::ErrorReportProgramEnable();
  Print("FAILING-PROCESS:" + std::to_string(::getpid()));
  QLabel main("Kx-PABX main window");
  main.setGeometry(20, 20, 360, 200);
  main.show();
  QTimer operatorTimer;
  QObject::connect(&operatorTimer, &QTimer::timeout, &Operator);
  operatorTimer.start(20);

  if (scenario == "report") {  // report <language> <yes|no> <save as>
    kx::LanguageSet(static_cast<uint16_t>(std::stoi(argv[3])));
    gAnswer = argv[4];
    gSaveAs = argc > 5 ? argv[5] : "";
    QTimer::singleShot(0, [] { kx::SystemError("ui failure"); });
  } else if (scenario == "handler-throws") {
    QTimer::singleShot(0, [] { throw std::runtime_error("handler failed"); });
  } else if (scenario == "thread-throws") {
    // A link thread fails while the window runs: the box still shows on the UI thread.
    std::thread([] { throw std::runtime_error("link thread failed"); }).detach();
  } else if (scenario == "thread-throws-while-joined") {
    // The UI thread waits for the failing thread: no box can show.
    kx::UiThreadWaitSet(std::chrono::milliseconds(300));
    QTimer::singleShot(0, [] { std::thread([] { throw std::runtime_error("link thread failed"); }).join(); });
  } else if (scenario == "segfault") {  // segfault <yes|no> [save as]
    gAnswer = argv[3];
    gSaveAs = argc > 4 ? argv[4] : "";
    QTimer::singleShot(0, [] { CrashHere(); });
  } else if (scenario == "capture") {  // capture <left> <top> <right> <bottom>: the size taken
    const QImage shot = kx::CopyScreenToBitmap(std::stoi(argv[3]), std::stoi(argv[4]), std::stoi(argv[5]),
                                               std::stoi(argv[6]));
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    Print("SCREEN:" + std::to_string(screen.width()) + "x" + std::to_string(screen.height()));
    Print("CAPTURE:" + std::to_string(shot.width()) + "x" + std::to_string(shot.height()));
    return 0;
  } else if (scenario == "qfatal") {
    QTimer::singleShot(0, [] { qFatal("widget tree broken"); });
  } else if (scenario == "retry") {  // retry <yes|no>
    gAnswer = argv[3];
    QTimer::singleShot(0, &OpenWithRetry);
  } else if (scenario == "write-protected") {  // write-protected <yes|no>
    gAnswer = argv[3];
    QTimer::singleShot(0, [] {
      if (kx::MyErrorHandler(kx::FileErrorRecord(gDir + "/journal.db", "write", EROFS))) Print("retry requested");
      QApplication::exit(0);
    });
  }
  ::setenv("KX_TEST_DIR", gDir.c_str(), 1);
  ::setenv("KX_TEST_ANSWER", gAnswer.c_str(), 1);
  ::setenv("KX_TEST_SAVE_AS", gSaveAs.c_str(), 1);
  return app.exec();
}
