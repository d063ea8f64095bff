#pragma once
// The Qt widgets behind each kind of window; private to src/ui.
#include <QDialog>
#include <QMainWindow>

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

class FormHost final : public QMainWindow, public WindowHost {
 public:
  explicit FormHost(Window::Impl& impl);
  QWidget* AsWidget() override { return this; }
  void FinishClose(int result) override;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  Window::Impl& impl_;
  bool inCloseEvent_ = false;
  bool accepted_ = false;
};

class DialogHost final : public QDialog, public WindowHost {
 public:
  DialogHost(Window::Impl& impl, QWidget* parent, bool popup);
  QWidget* AsWidget() override { return this; }
  void FinishClose(int result) override;
  void reject() override;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  Window::Impl& impl_;
};

}  // namespace kx
