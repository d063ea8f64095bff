#pragma once
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>

#include "WinStart.h"

namespace kx::test {

// Each settings label of the main window shows its whole caption in the
// font in use, is no narrower than its template rectangle, keeps its right
// edge by its control and runs into no other control.
inline void ExpectLabelsFit(WinStart& w) {
  struct Case {
    Label* label;
    Rect templateRect;
  };
  const Case cases[] = {
      {w.oDCPortText.get(), {16, 14, 21, 12}},         {w.oDCBaudRateText.get(), {93, 14, 43, 12}},
      {w.oDCDataBitsText.get(), {202, 14, 38, 12}},    {w.oDCParityText.get(), {280, 14, 24, 12}},
      {w.oDCStopBitsText.get(), {354, 14, 35, 12}},    {w.oDCTCPText.get(), {16, 29, 21, 12}},
      {w.oDCTCPPortText.get(), {117, 29, 21, 12}},     {w.oDCTCPPasswordText.get(), {184, 29, 40, 12}},
      {w.oDCHttpText.get(), {16, 44, 21, 12}},
  };
  const Control* others[] = {w.oDCPort.get(),     w.oDCBaudRate.get(), w.oDCDataBits.get(), w.oDCParity.get(),
                             w.oDCStopBits.get(), w.oDCTCP.get(),      w.oDCTCPPort.get(),  w.oDCTCPPassword.get(),
                             w.oDCHttp.get(),     w.oCCButtonFilter.get()};
  for (const Case& c : cases) {
    const auto* label = static_cast<const QLabel*>(c.label->Widget());
    SCOPED_TRACE(label->text().toStdString());
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->contentsRect().width());
    EXPECT_GE(label->font().pointSizeF(), 6.0);
    const Rect least = w.Units().ToPixels(c.templateRect);
    EXPECT_GE(label->width(), least.width);
    EXPECT_EQ(label->geometry().right(), least.x + least.width - 1);  // the right edge stays by its control
    for (const Control* other : others) {
      EXPECT_FALSE(label->geometry().intersects(other->Widget()->geometry()));
    }
    for (const Case& d : cases) {
      if (d.label == c.label) continue;
      EXPECT_FALSE(label->geometry().intersects(d.label->Widget()->geometry()));
    }
  }
}

}  // namespace kx::test
