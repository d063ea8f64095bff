#include "KxApplication.h"

#include "ErrorHandler.h"

namespace kx {

KxApplication::KxApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // Only the main window ends the program; the splash or a dialog closing must not.
  setQuitOnLastWindowClosed(false);
}

bool KxApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportException(std::current_exception(), "event handler");
  }
}

}  // namespace kx
