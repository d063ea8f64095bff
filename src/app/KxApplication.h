#pragma once
#include <QApplication>

namespace kx {

// The one application object of the program. An exception that leaves an
// event handler goes to the error report instead of through Qt.
class KxApplication : public QApplication {
 public:
  KxApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace kx
