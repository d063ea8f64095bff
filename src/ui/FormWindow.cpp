/*
 * Gives a form window its quit-on-close flag, kept in the shared window state that FinishClose
 * reads, and builds its status bar on first request from the main window's own bar.
 */
#include "FormWindow.h"

#include <QMainWindow>
#include <QStatusBar>

#include "StatusBar.h"
#include "WindowImpl.h"

namespace kx {

FormWindow::FormWindow(Window* owner, Size templateSize) : Window(owner, Kind::Form, templateSize) {}

FormWindow::~FormWindow() = default;

void FormWindow::SetQuitOnClose(bool quit) { impl().quitOnClose = quit; }

bool FormWindow::QuitOnClose() const { return impl().quitOnClose; }

StatusBar& FormWindow::ShowStatusBar() {
  // The bar is built once. Later calls only show the same bar again, and the window does not grow
  // a second time.
  if (!statusBar_) {
    auto* main = static_cast<QMainWindow*>(Widget());
    statusBar_ = std::make_unique<StatusBar>(main->statusBar());
    // Grow the window so the client area keeps the template's size.
    const Size client = ClientSize();
    main->resize(client.width, client.height + main->statusBar()->sizeHint().height());
  }
  statusBar_->Widget()->show();
  return *statusBar_;
}

}  // namespace kx
