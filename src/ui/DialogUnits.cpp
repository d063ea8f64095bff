#include "DialogUnits.h"

#include <QFontMetrics>

#include "QtBridge.h"

namespace kx {

namespace {
// Rounded a * b / c, as the system's MulDiv.
int MulDiv(int a, int b, int c) {
  const long long p = static_cast<long long>(a) * b;
  return static_cast<int>(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}
}  // namespace

DialogUnits DialogUnits::ForDialogFont() {
  const QFontMetrics metrics(DialogFont());
  // Average width of the 52 letters, rounded as the system does it.
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return DialogUnits{(letters / 26 + 1) / 2, metrics.height()};
}

int DialogUnits::ToPixelsX(int du) const { return MulDiv(du, baseX, 4); }
int DialogUnits::ToPixelsY(int du) const { return MulDiv(du, baseY, 8); }

Rect DialogUnits::ToPixels(const Rect& du) const {
  const int left = ToPixelsX(du.x);
  const int top = ToPixelsY(du.y);
  return Rect{left, top, ToPixelsX(du.x + du.width) - left, ToPixelsY(du.y + du.height) - top};
}

Size DialogUnits::ToPixels(const Size& du) const {
  return Size{ToPixelsX(du.width), ToPixelsY(du.height)};
}

}  // namespace kx
