/*
 * Builds Qt fonts from the plain Font type, including the fixed dialog font.
 */
#include "QtBridge.h"

namespace kx {

QFont ToQt(const Font& font) {
  QFont f(ToQt(font.family), font.points, font.bold ? QFont::Bold : QFont::Normal);
  return f;
}

QFont DialogFont() { return ToQt(Font{"MS Shell Dlg", 8, false}); }

}  // namespace kx
