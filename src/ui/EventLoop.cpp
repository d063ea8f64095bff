#include "EventLoop.h"

#include <QApplication>

namespace kx {

namespace {
bool quitPending = false;
bool loopRunning = false;
}  // namespace

struct UiApplication::Impl {
  Impl(int& argc, char** argv) : app(argc, argv) {}
  QApplication app;
};

UiApplication::UiApplication(int& argc, char** argv) : impl_(std::make_unique<Impl>(argc, argv)) {
  // Only the main window ends the program; a splash or dialog closing must not.
  QApplication::setQuitOnLastWindowClosed(false);
}

UiApplication::~UiApplication() = default;

int RunEventLoop() {
  if (quitPending) {
    quitPending = false;
    return 0;
  }
  loopRunning = true;
  const int rc = QApplication::exec();
  loopRunning = false;
  quitPending = false;
  return rc;
}

void RequestQuit() {
  // exit, not quit: quit first asks every window to close, and one that
  // refuses would keep the program running.
  if (loopRunning)
    QCoreApplication::exit(0);
  else
    quitPending = true;
}

void ProcessPendingEvents() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace kx
