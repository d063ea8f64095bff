// An exception that leaves an event handler ends the program through the
// error report, not through Qt.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "ErrorHandler.h"
#include "ErrorSettings.h"
#include "TempHome.h"

namespace kx {
namespace {

std::filesystem::path gLogDir;

TEST(KxApplicationDeathTest, ExceptionFromAnEventHandlerIsReported) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        test::TempHome home;
        gLogDir = home.path();
        LogDirSet(gLogDir);
        // The report ends the process without destructors.
        std::at_quick_exit([] { std::filesystem::remove_all(gLogDir); });
        QTimer::singleShot(0, [] { throw std::runtime_error("handler failed on purpose"); });
        QTest::qWait(2000);
        std::exit(0);
      },
      ::testing::ExitedWithCode(kErrorExitStatus), "handler failed on purpose");
}

}  // namespace
}  // namespace kx
