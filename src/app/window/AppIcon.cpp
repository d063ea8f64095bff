/*
 * Paints the program icon at run time: "Kx" in bold green on a dark blue square, drawn at 16, 32
 * and 48 pixels and gathered into one QIcon.
 */
#include "AppIcon.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace kx {

namespace {
QPixmap Drawn(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(QColor(0, 51, 102));
  QPainter painter(&pixmap);
  QFont font(QStringLiteral("Microsoft Sans Serif"));
  font.setBold(true);
  // The text height is nine sixteenths of the side: 9 pixels at 16, 27 at 48.
  font.setPixelSize(size * 9 / 16);
  painter.setFont(font);
  painter.setPen(QColor(128, 255, 128));
  painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("Kx"));
  return pixmap;
}
}  // namespace

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 32, 48}) icon.addPixmap(Drawn(size));
  return icon;
}

}  // namespace kx
