/*
 * Ties the Qt hosts into the window's close path and layout: client resizes re-lay the controls,
 * and Escape goes through RequestClose.
 */
#include "WindowHosts.h"

#include <QVBoxLayout>

namespace kx {

void ClientArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  impl_.LayoutControls();
}

void FormHost::FinishClose(int) {
  // Inside closeEvent Qt ignores a nested close(), so marking the event accepted lets the pending
  // close go through.
  if (inCloseEvent_)
    accepted_ = true;
  else
    QMainWindow::close();
}

DialogHost::DialogHost(Window::Impl& impl, QWidget* parent, bool popup)
    : HostOf(impl, parent, popup ? Qt::Dialog | Qt::FramelessWindowHint : Qt::Dialog) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

void DialogHost::FinishClose(int result) {
  if (inCloseEvent_) accepted_ = true;
  QDialog::done(result);  // also ends a modal run
}

void DialogHost::reject() {
  if (impl_.closing)
    QDialog::reject();
  else
    impl_.RequestClose();
}

}  // namespace kx
