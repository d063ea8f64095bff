#include <gtest/gtest.h>

#include <cmath>

#include "DialogUnits.h"
#include "TestWindows.h"

namespace kx {
namespace {

TEST(DialogUnits, BaseUnitsComeFromTheDialogFont) {
  const DialogUnits units = DialogUnits::ForDialogFont();
  EXPECT_GT(units.baseX, 2);
  EXPECT_GT(units.baseY, units.baseX);  // a character is taller than wide
  EXPECT_EQ(units.ToPixelsX(4), units.baseX);
  EXPECT_EQ(units.ToPixelsY(8), units.baseY);
}

TEST(DialogUnits, TemplateKeepsItsProportionsAndTouchingEdges) {
  const DialogUnits units = DialogUnits::ForDialogFont();
  // A few rectangles of the main window's template (x, y, width, height).
  const Rect groupBox{5, 2, 424, 62};
  const Rect readGrid{5, 64, 389, 100};
  const Rect errorInfo{394, 64, 136, 83};
  const Rect deleteButton{394, 147, 136, 17};
  const Rect sentGrid{5, 164, 525, 202};

  const Rect g = units.ToPixels(groupBox);
  const Rect r = units.ToPixels(readGrid);
  const Rect e = units.ToPixels(errorInfo);
  const Rect d = units.ToPixels(deleteButton);
  const Rect s = units.ToPixels(sentGrid);
  // What touches in the template touches on screen: no gaps, no overlaps.
  EXPECT_EQ(g.y + g.height, r.y);
  EXPECT_EQ(r.x + r.width, e.x);
  EXPECT_EQ(e.y + e.height, d.y);
  EXPECT_EQ(d.y + d.height, s.y);
  EXPECT_EQ(r.y + r.height, s.y);
  EXPECT_EQ(e.x + e.width, s.x + s.width);

  // Horizontal and vertical scale the same way as the font's cell.
  const Size window = units.ToPixels(Size{535, 371});
  const double expected = (535.0 * units.baseX / 4) / (371.0 * units.baseY / 8);
  EXPECT_NEAR(double(window.width) / window.height, expected, 0.01);
  EXPECT_NEAR(double(s.width) / window.width, 525.0 / 535, 0.005);
}

TEST(DialogUnits, WindowClientAreaIsTheTemplateSize) {
  test::RecordingForm form(nullptr, Size{535, 371});
  EXPECT_EQ(form.ClientSize(), form.Units().ToPixels(Size{535, 371}));
  form.ShowStatusBar();
  form.Show();
  ASSERT_TRUE(test::WaitFor([&] { return form.IsVisible(); }));
  // The status bar adds to the window; the controls' area stays as designed.
  EXPECT_EQ(form.ClientSize(), form.Units().ToPixels(Size{535, 371}));
}

}  // namespace
}  // namespace kx
