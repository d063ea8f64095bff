// cmake --install puts both programs, the desktop entry and icon and the
// service units where a system looks for them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "RunningChild.h"
#include "TempHome.h"

namespace kx {
namespace {

// Reads the whole file; a file that cannot be opened gives an empty string, so a missing file
// fails the content checks below instead of throwing.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// True only when some line equals `line` exactly, so a longer line that merely contains it does
// not count.
bool HasLine(const std::string& text, const std::string& line) {
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l == line) return true;
  return false;
}

TEST(Install, PutsProgramDesktopEntryAndServiceInPlace) {
  test::TempHome home;
  const auto prefix = home.path() / "usr";
  // Installs the existing build into a throwaway prefix; the 60-second wait kills cmake if it
  // hangs.
  test::RunningChild install(KX_CMAKE, {"--install", KX_BUILD_DIR, "--prefix", prefix.string()});
  ASSERT_EQ(test::DescribeStatus(install.Wait(std::chrono::seconds(60))), "exit 0") << install.Err();

  const auto program = prefix / "bin/kx-pabx";
  const auto service = prefix / "bin/kx-pabxd";
  for (const auto& installed : {program, service}) {
    test::RunningChild version(installed, {"--version"});
    ASSERT_EQ(test::DescribeStatus(version.Wait()), "exit 0") << installed;
    // Both installed programs must print the same release line.
    EXPECT_EQ(version.OutLines(), std::vector<std::string>{"Kx-PABX, Release : 8 Build 2018.05.26"});
  }

  const std::string desktop = Read(prefix / "share/applications/kx-pabx.desktop");
  EXPECT_TRUE(HasLine(desktop, "Exec=kx-pabx") && HasLine(desktop, "Icon=kx-pabx")) << desktop;
  EXPECT_NE(Read(prefix / "share/icons/hicolor/scalable/apps/kx-pabx.svg").find("<svg"), std::string::npos);
  // The sysusers.d entry adds the kx-pabx user to the dialout group.
  EXPECT_TRUE(HasLine(Read(prefix / "lib/sysusers.d/kx-pabx.conf"), "m kx-pabx dialout"));

  // In the template, %i is the instance name, so each instance gets its own state directory, home
  // and options file; the leading dash lets that options file be absent.
  const std::string templ = Read(prefix / "lib/systemd/system/kx-pabx@.service");
  for (const std::string& line : std::vector<std::string>{
           "ExecStart=" + service.string() + " $KXPABX_OPTIONS", "Type=notify", "WatchdogSec=120", "User=kx-pabx",
           "SupplementaryGroups=dialout", "Restart=on-failure", "StateDirectory=kx-pabx/%i",
           "Environment=KXPABX_HOME=/var/lib/kx-pabx/%i", "EnvironmentFile=-/etc/kx-pabx/%i.conf"})
    EXPECT_TRUE(HasLine(templ, line)) << line;
  const std::string single = Read(prefix / "lib/systemd/system/kx-pabx.service");
  EXPECT_TRUE(HasLine(single, "Environment=KXPABX_HOME=/var/lib/kx-pabx")) << single;
  EXPECT_TRUE(HasLine(single, "ExecStart=" + service.string() + " $KXPABX_OPTIONS")) << single;

  // systemd's own reading of the units, where this machine has it.
  if (std::filesystem::exists("/usr/bin/systemd-analyze")) {
    // The template is copied under an instance name so that systemd-analyze checks it as one
    // instance of it.
    std::filesystem::copy_file(prefix / "lib/systemd/system/kx-pabx@.service", home.path() / "kx-pabx@site1.service");
    test::RunningChild verify("/usr/bin/systemd-analyze",
                              {"verify", (home.path() / "kx-pabx@site1.service").string(),
                               (prefix / "lib/systemd/system/kx-pabx.service").string()});
    EXPECT_EQ(test::DescribeStatus(verify.Wait()), "exit 0");
    // Any message on standard error fails the test, not just a nonzero exit.
    EXPECT_EQ(verify.Err(), "");
  }
}

}  // namespace
}  // namespace kx
