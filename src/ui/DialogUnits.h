#pragma once
#include "Geometry.h"

namespace kx {

// Base units of the dialog font ("MS Shell Dlg" 8 points, or what the system
// substitutes for it): a dialog unit is a quarter of baseX horizontally and
// an eighth of baseY vertically.
struct DialogUnits {
  int baseX = 0;
  int baseY = 0;

  // The units of the dialog font as it resolves on this display.
  static DialogUnits ForDialogFont();

  int ToPixelsX(int du) const;
  int ToPixelsY(int du) const;
  // Converted by edges, so rectangles that touch in the template still touch.
  Rect ToPixels(const Rect& du) const;
  Size ToPixels(const Size& du) const;
};

}  // namespace kx
