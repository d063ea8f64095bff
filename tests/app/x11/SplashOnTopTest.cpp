// The splash stays above the main window for its second, also where no
// window manager keeps a stays-on-top window on top (as on this X server).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "App.h"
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

}  // namespace
}  // namespace kx
