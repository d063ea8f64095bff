#pragma once
// Conversions between the layer's plain types and Qt's; private to src/ui.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <string>

#include "Geometry.h"
#include "Style.h"

namespace kx {

// Text crosses as Latin-1 both ways, so every byte survives.
inline QString ToQt(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string FromQt(const QString& text) { return text.toLatin1().toStdString(); }

inline QRect ToQt(const Rect& r) { return QRect(r.x, r.y, r.width, r.height); }
inline QColor ToQt(const Color& c) { return QColor(c.red, c.green, c.blue); }
QFont ToQt(const Font& font);

// "MS Shell Dlg" 8 points: the font of every window and its templates.
QFont DialogFont();

}  // namespace kx
