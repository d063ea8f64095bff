#pragma once
// The Qt widgets behind each kind of window; private to src/ui.
#include <QCloseEvent>
#include <QDialog>
#include <QMainWindow>
#include <utility>

#include "WindowImpl.h"

namespace kx {

// The area the controls live in; resizing it re-arranges them.
class ClientArea final : public QWidget {
 public:
  ClientArea(Window::Impl& impl, QWidget* parent) : QWidget(parent), impl_(impl) {}

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  Window::Impl& impl_;
};

// What every kind of top-level widget does for its window: drain the link
// notifications, and send each close through the window's Close.
template <typename QtWindow>
class HostOf : public QtWindow, public WindowHost {
 public:
  template <typename... Args>
  explicit HostOf(Window::Impl& impl, Args&&... args) : QtWindow(std::forward<Args>(args)...), impl_(impl) {}
  QWidget* AsWidget() override { return this; }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == NotifyEventType()) {
      impl_.DrainNotifications();
      return true;
    }
    return QtWindow::event(event);
  }

  // The close box and the system's close: the window's Close decides.
  void closeEvent(QCloseEvent* event) override {
    if (impl_.closing) {
      event->accept();
      return;
    }
    inCloseEvent_ = true;
    accepted_ = false;
    impl_.RequestClose();
    inCloseEvent_ = false;
    event->setAccepted(accepted_);
  }

  Window::Impl& impl_;
  // Inside a close event Qt ignores a nested close(): the ordinary close
  // then accepts the event instead.
  bool inCloseEvent_ = false;
  bool accepted_ = false;
};

class FormHost final : public HostOf<QMainWindow> {
 public:
  explicit FormHost(Window::Impl& impl) : HostOf(impl) {}
  void FinishClose(int result) override;
};

class DialogHost final : public HostOf<QDialog> {
 public:
  DialogHost(Window::Impl& impl, QWidget* parent, bool popup);
  void FinishClose(int result) override;
  // Escape lands here.
  void reject() override;
};

}  // namespace kx
