// Start-up: the refusal to run from a network file system, the process-wide
// values, the splash that goes after about a second, and the start switch
// pressing Start in the main window.
#include <gtest/gtest.h>

#include <QTest>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "App.h"
#include "BoxScript.h"
#include "HomeLock.h"
#include "KxReg.h"
#include "Paths.h"
#include "Process.h"
#include "ProgramLocation.h"
#include "PtyPair.h"
#include "TestHttpServer.h"
#include "SplashScreen.h"
#include "TempHome.h"
#include "WinStart.h"

namespace kx {
namespace {

using namespace std::chrono_literals;

class AppStart : public ::testing::Test {
 protected:
  // Puts back the default file-system probe and drops the registry object, so one test's probe or
  // settings never reach the next test.
  void TearDown() override {
    SetFileSystemProbe({});
    RegistryObjectSet(nullptr);
  }
  test::TempHome home;
  BoxScript boxes;
};

TEST_F(AppStart, ProgramOnANetworkFileSystemIsRefused) {
  struct Case {
    FileSystemInfo probe;
    bool allowed;
    const char* boxStart;  // "" when no box
  };
  // Each case gives what the probe reports, whether StartInit lets the program run, and how the
  // expected box text begins; an undetermined drive is allowed but still shows a box.
  const Case cases[] = {
      {{FileSystemInfo::Status::Known, "cifs"}, false, "Aplikasi ini tidak boleh dijalankan langsung melalui Network,\r\n"},
      {{FileSystemInfo::Status::Known, "fuse.sshfs"}, false, "Aplikasi ini tidak boleh"},
      {{FileSystemInfo::Status::Known, "ext4"}, true, ""},
      {{FileSystemInfo::Status::Undetermined, ""}, true, "Drive cannot be determined !"},
  };
  for (const Case& c : cases) {
    std::filesystem::path asked;
    SetFileSystemProbe([&](const std::filesystem::path& dir) {
      asked = dir;
      return c.probe;
    });
    // The count is taken before each App is made, so each case checks only the boxes it adds.
    const size_t before = boxes.Shown().size();
    App app;
    EXPECT_EQ(app.StartInit(), c.allowed) << c.probe.type;
    // The probe must be asked about the program's own directory, not the current one.
    EXPECT_EQ(asked, ProgramDir());
    if (*c.boxStart) {
      ASSERT_EQ(boxes.Shown().size(), before + 1) << c.probe.type;
      // rfind with position 0 matches only at the start, so this checks that the text begins with
      // the expected words.
      EXPECT_EQ(boxes.Shown().back().text.rfind(c.boxStart, 0), 0u) << boxes.Shown().back().text;
      // The box has no owner window, since no window exists yet at this point.
      EXPECT_EQ(boxes.Shown().back().owner, nullptr);
    } else {
      EXPECT_EQ(boxes.Shown().size(), before) << c.probe.type;
    }
  }
  // A refused start reads and writes no setting and opens no window.
  SetFileSystemProbe([](const std::filesystem::path&) { return FileSystemInfo{FileSystemInfo::Status::Known, "nfs"}; });
  // An nfs mount is refused through Start as well: it returns 1, leaves both windows unmade and
  // creates no pending.db in the home directory.
  App app;
  EXPECT_EQ(app.Start("/START"), 1);
  EXPECT_EQ(app.MainWindow(), nullptr);
  EXPECT_EQ(app.Splash(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(home.path() / "pending.db"));
}

TEST_F(AppStart, SplashGoesAfterAboutASecondWhileStartRuns) {
  test::ProxyEnv direct;
  test::PtyPair pty;
  App app;
  // The time is taken before Initialize, so the measured span covers the whole life of the splash.
  const auto shown = std::chrono::steady_clock::now();
  app.Initialize();
  EXPECT_EQ(LanguageGet(), 1);
  EXPECT_EQ(ApplicationNameGet(), "Kx-PABX");
  EXPECT_EQ(AppReleaseGet(), "8 Build 2018.05.26");
  ASSERT_NE(RegistryObject(), nullptr);
  ASSERT_TRUE(app.Splash()->IsVisible());

  // Settings are written before the main window opens, so the Start press uses the pseudo-terminal
  // as its port.
  KxRegWriteString("Setting", "Port", pty.SlavePath());
  KxRegWriteString("Setting", "TCP", "");
  KxRegWriteString("Setting", "Http", "127.0.0.1:9");
  // Leading spaces and lower case still count as the start switch.
  app.OpenMainWindow("  /start");
  WinStart& w = *app.MainWindow();
  EXPECT_TRUE(w.IsVisible());
  EXPECT_EQ(w.Caption(), "Kx-PABX, Release : 8 Build 2018.05.26");
  EXPECT_TRUE(w.IsStarted());
  // Starting capture writes one "\r\n" to the port.
  EXPECT_EQ(pty.Read(2), "\r\n");

  // The splash is hidden from the event loop, so events are run for up to 5 s until it goes.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !app.Splash()->IsVisible(); }, 5000));
  const auto shownFor = std::chrono::steady_clock::now() - shown;
  // The lower bound of 900 ms allows some slack around "about a second".
  EXPECT_GE(shownFor, 900ms);
  EXPECT_TRUE(w.IsVisible());
  EXPECT_TRUE(boxes.Shown().empty());
}

// One program per settings directory, and the journal never lands anywhere
// else: either refusal is a box naming the directory, and no window opens.
TEST_F(AppStart, ASettingsDirectoryInUseOrUnmakeableIsRefused) {
  SetFileSystemProbe([](const std::filesystem::path&) { return FileSystemInfo{FileSystemInfo::Status::Known, "ext4"}; });
  {
    std::string why;
    // The lock is held by the test process itself, so the expected text names this process's pid.
    const auto held = HomeLock::Take(why);  // another instance holds it
    ASSERT_TRUE(held) << why;
    App app;
    EXPECT_EQ(app.Start("/START"), 1);
    EXPECT_EQ(app.MainWindow(), nullptr);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Kx-PABX: the settings directory " + home.path().string() +
                                         " is in use by another Kx-PABX (process " + std::to_string(::getpid()) + ")");
  }
  // A regular file in the middle of the path makes creating the settings directory fail with "Not
  // a directory".
  const std::filesystem::path blocker = home.path() / "a file";
  std::ofstream(blocker) << "not a directory";
  const std::filesystem::path dir = blocker / "kx-pabx";
  ::setenv("KXPABX_HOME", dir.c_str(), 1);
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(home.path());
  App app;
  const int status = app.Start("/START");
  // The working directory and KXPABX_HOME are put back before any check, so a failing check cannot
  // leave them changed for later tests.
  std::filesystem::current_path(here);
  ::setenv("KXPABX_HOME", home.path().c_str(), 1);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(app.MainWindow(), nullptr);
  ASSERT_EQ(boxes.Shown().size(), 2u);
  EXPECT_EQ(boxes.Shown()[1].text, "Kx-PABX: cannot make the settings directory " + dir.string() + ": Not a directory");
  // Neither refusal opens the pending journal.
  EXPECT_FALSE(std::filesystem::exists(home.path() / "pending.db"));
}

TEST_F(AppStart, StartSwitchPressesStartWithItsChecks) {
  App app;
  app.Initialize();
  app.OpenMainWindow("/START");  // first run: COM1, but the address 0.0.0.0 on port 0 chooses TCP
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].text, "No Port or TCP set yet !");
  EXPECT_FALSE(app.MainWindow()->IsStarted());
  // A refused start writes no Port setting, so the default passed in comes back.
  EXPECT_EQ(KxRegGetStringEx("Setting", "Port", "<none>"), "<none>");

  App other;
  other.Initialize();
  // With /STOP nothing is pressed, so no further box appears.
  other.OpenMainWindow("/STOP");
  EXPECT_EQ(boxes.Shown().size(), 1u);
}

}  // namespace
}  // namespace kx
