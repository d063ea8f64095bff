#include "ErrorUi.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kx {
namespace {

// Touched only on the UI thread, while the report box is open.
QImage gCapture;

// The application's visible top-level windows drawn where they stand, the
// active and the modal ones last so that they lie on top.
QImage ComposeWindows(const QRect& area) {
  QImage image(area.size(), QImage::Format_RGB32);
  image.fill(QColor(0x3A, 0x6E, 0xA5));
  QList<QWidget*> windows;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !w->isMinimized()) windows.append(w);
  auto rank = [](QWidget* w) {
    return (w == QApplication::activeModalWidget() ? 2 : 0) + (w == QApplication::activeWindow() ? 1 : 0);
  };
  std::stable_sort(windows.begin(), windows.end(), [&](QWidget* a, QWidget* b) { return rank(a) < rank(b); });
  QPainter painter(&image);
  for (QWidget* w : windows) painter.drawPixmap(w->geometry().topLeft() - area.topLeft(), w->grab());
  return image;
}

}  // namespace

QImage CopyScreenToBitmap(int left, int top, int right, int bottom) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  const QSize size = screen->geometry().size();
  left = std::max(left, 0);
  top = std::max(top, 0);
  if (right == 0 || right > size.width()) right = size.width();
  if (bottom == 0 || bottom > size.height()) bottom = size.height();
  if (right <= left || bottom <= top) return {};
  const QRect area(left, top, right - left, bottom - top);
  const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
  if (!shot.isNull()) return shot.toImage();
  return ComposeWindows(area);
}

void ErrorWindowTimer() { gCapture = CopyScreenToBitmap(0, 0, 0, 0); }

QImage ErrorWindowCaptureGet() { return gCapture; }

}  // namespace kx
