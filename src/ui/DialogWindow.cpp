#include "DialogWindow.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "WindowImpl.h"

namespace kx {

DialogWindow::DialogWindow(Window* owner, Size templateSize, Style style)
    : Window(owner, style == Style::Popup ? Kind::Popup : Kind::Dialog, templateSize) {}

DialogWindow::~DialogWindow() = default;

int DialogWindow::ShowModal() {
  auto* dialog = static_cast<QDialog*>(Widget());
  impl().dialogResult = 0;
  impl().EnsurePostInit();
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->exec();
  dialog->setWindowModality(Qt::NonModal);  // a later Show is modeless
  return impl().dialogResult;
}

bool DialogWindow::IsModal() const { return Widget()->isModal(); }

void DialogWindow::EndDialog(int result) {
  impl().dialogResult = result;
  impl().RequestClose();
}

void DialogWindow::SetTopmost() {
  QWidget* w = Widget();
  const bool shown = w->isVisible();
  const QRect place = w->geometry();
  w->setWindowFlag(Qt::WindowStaysOnTopHint, true);  // hides a shown window
  if (shown) {
    w->setGeometry(place);
    w->show();
  }
}

void DialogWindow::CenterOnScreen() {
  QWidget* w = Widget();
  const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = w->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  w->move(frame.topLeft());
}

void DialogWindow::StartOneShotTimer(int seconds) {
  QTimer::singleShot(seconds * 1000, Widget(), [this] { Timer(); });
}

void DialogWindow::Timer() {}

}  // namespace kx
