#include "DialogWindow.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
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

namespace {

// The stays-on-top hint is a request to the window manager; without one
// (or with one that ignores it) a window shown later lies above. So the
// window is raised again after each other window of the program appears,
// except a modal one, which the operator must see.
class KeepAbove : public QObject {
 public:
  static constexpr const char* kName = "kxKeepAbove";
  explicit KeepAbove(QWidget* window) : QObject(window), window_(window) {
    setObjectName(kName);
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || watched == window_ || !watched->isWidgetType()) return false;
    auto* shown = static_cast<QWidget*>(watched);
    if (!shown->isWindow() || shown->isModal() || !window_->isVisible()) return false;
    // After the other window is on the screen, not before.
    QTimer::singleShot(0, window_, [w = window_] { w->raise(); });
    return false;
  }

 private:
  QWidget* window_;
};

}  // namespace

void DialogWindow::SetTopmost() {
  QWidget* w = Widget();
  const bool shown = w->isVisible();
  const QRect place = w->geometry();
  w->setWindowFlag(Qt::WindowStaysOnTopHint, true);  // hides a shown window
  if (shown) {
    w->setGeometry(place);
    w->show();
  }
  if (!w->findChild<QObject*>(KeepAbove::kName, Qt::FindDirectChildrenOnly)) new KeepAbove(w);
  w->raise();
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
