// The splash stays above the main window for its second, also where no
// window manager keeps a stays-on-top window on top (as on this X server).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <algorithm>

#include "App.h"
#include "LabelFit.h"
#include "BoxScript.h"
#include "KxReg.h"
#include "Registry.h"
#include "SplashScreen.h"
#include "TempHome.h"
#include "WinStart.h"

namespace kx {
namespace {

TEST(SplashOnX11, SplashIsTheTopmostWindowWhileShown) {
  test::TempHome home;
  BoxScript boxes;
  App app;
  app.Initialize();
  QWidget* splash = app.Splash()->Widget();
  ASSERT_TRUE(splash->isVisible());
  app.OpenMainWindow("");
  QWidget* main = app.MainWindow()->Widget();
  // The main window, shown after the splash, lies right over it.
  main->move(splash->geometry().center() - QPoint(main->width() / 2, main->height() / 2));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
  const QPoint middle = splash->geometry().center();
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::topLevelAt(middle) == splash; }, 500))
      << "on top: " << (QApplication::topLevelAt(middle) ? QApplication::topLevelAt(middle)->metaObject()->className()
                                                          : "nothing");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !splash->isVisible(); }, 3000));
  EXPECT_EQ(QApplication::topLevelAt(middle), main);
  RegistryObjectSet(nullptr);
}

// On a real X server, with its fonts: every settings label shows its whole
// caption, and the screen shows the colon of the narrowest ones.
TEST(MainWindowOnX11, LabelsShowTheirWholeCaption) {
  test::TempHome home;
  BoxScript boxes;
  App app;
  app.Initialize();
  app.OpenMainWindow("");
  WinStart& w = *app.MainWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.Widget()));
  QTest::qWait(50);
  test::ExpectLabelsFit(w);
  // The screenshot: the last text column of "Parity :" and "Stop Bits :" is drawn inside the label.
  for (const Label* label : {w.oDCParityText.get(), w.oDCStopBitsText.get()}) {
    const QWidget* widget = label->Widget();
    const QRect onScreen(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height())
                            .toImage();
    ASSERT_FALSE(shot.isNull());
    const int textEnd = QFontMetrics(widget->font()).horizontalAdvance(static_cast<const QLabel*>(widget)->text());
    const QRgb background = shot.pixel(shot.width() - 1, 0);
    bool inked = false;
    for (int x = std::max(0, textEnd - 4); x < std::min(shot.width(), textEnd); ++x)
      for (int y = 0; y < shot.height(); ++y) inked = inked || shot.pixel(x, y) != background;
    EXPECT_TRUE(inked) << static_cast<const QLabel*>(widget)->text().toStdString();
  }
  RegistryObjectSet(nullptr);
}

}  // namespace
}  // namespace kx
