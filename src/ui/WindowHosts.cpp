#include "WindowHosts.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace kx {

void ClientArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  impl_.LayoutControls();
}

FormHost::FormHost(Window::Impl& impl) : impl_(impl) {}

void FormHost::FinishClose(int) {
  // Inside a close event Qt ignores a nested close(); accepting the event
  // closes the window instead.
  if (inCloseEvent_)
    accepted_ = true;
  else
    QMainWindow::close();
}

bool FormHost::event(QEvent* event) {
  if (event->type() == NotifyEventType()) {
    impl_.DrainNotifications();
    return true;
  }
  return QMainWindow::event(event);
}

void FormHost::closeEvent(QCloseEvent* event) {
  if (impl_.closing) {
    event->accept();
    return;
  }
  // The close box and the system's close go through the window's Close,
  // which decides whether the window really closes.
  inCloseEvent_ = true;
  accepted_ = false;
  impl_.RequestClose();
  inCloseEvent_ = false;
  event->setAccepted(accepted_);
}

DialogHost::DialogHost(Window::Impl& impl, QWidget* parent, bool popup)
    : QDialog(parent, popup ? Qt::Dialog | Qt::FramelessWindowHint : Qt::Dialog), impl_(impl) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

void DialogHost::FinishClose(int result) { QDialog::done(result); }

void DialogHost::reject() {
  // Escape lands here.
  if (impl_.closing)
    QDialog::reject();
  else
    impl_.RequestClose();
}

bool DialogHost::event(QEvent* event) {
  if (event->type() == NotifyEventType()) {
    impl_.DrainNotifications();
    return true;
  }
  return QDialog::event(event);
}

void DialogHost::closeEvent(QCloseEvent* event) {
  if (impl_.closing) {
    event->accept();
    return;
  }
  event->ignore();
  impl_.RequestClose();
}

}  // namespace kx
