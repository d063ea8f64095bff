// cpack -G DEB makes a package with both programs, the units, the service
// user and the desktop entry, its dependencies declared; unpacked into a
// throwaway root, its files are where a Debian system looks for them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "RunningChild.h"
#include "TempHome.h"

namespace kx {
namespace {

// Reads the whole file as text; the result is empty when the file cannot be opened.
std::string Text(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Asks dpkg-deb for one control field of the package; returns the empty string when nothing is
// printed.
std::string Field(const std::filesystem::path& deb, const std::string& name) {
  test::RunningChild field("/usr/bin/dpkg-deb", {"-f", deb.string(), name});
  field.Wait();
  const auto lines = field.OutLines();
  return lines.empty() ? "" : lines[0];
}

TEST(Package, DebianPackageHoldsBothProgramsAndTheService) {
  const std::filesystem::path cpack = KX_CPACK;
  // Without the Debian tools or cpack, the test is skipped rather than failed.
  if (!std::filesystem::exists("/usr/bin/dpkg-deb") || !std::filesystem::exists("/usr/bin/dpkg-shlibdeps") ||
      !std::filesystem::exists(cpack))
    GTEST_SKIP() << "no dpkg-deb, dpkg-shlibdeps (dpkg-dev) or cpack here";
  test::TempHome home;
  test::RunningChild make(cpack.string(), {"-G", "DEB", "--config", std::string(KX_BUILD_DIR) + "/CPackConfig.cmake",
                                           "-B", (home.path() / "out").string()});
  // Builds the package into out under the temporary home, from the configuration the build wrote,
  // allowing up to 100 seconds.
  ASSERT_EQ(test::DescribeStatus(make.Wait(std::chrono::seconds(100))), "exit 0") << make.Err();
  std::filesystem::path deb;
  // If several .deb files appear, the last one the listing gives is kept; if none appears, deb
  // stays empty and the next check fails.
  for (const auto& entry : std::filesystem::directory_iterator(home.path() / "out"))
    if (entry.path().extension() == ".deb") deb = entry.path();
  // rfind at position 0 is a starts-with test on the file name.
  ASSERT_EQ(deb.filename().string().rfind("kx-pabx_", 0), 0u) << deb;

  EXPECT_EQ(Field(deb, "Package"), "kx-pabx");
  const std::string depends = Field(deb, "Depends");
  for (const char* library : {"libc6", "libcurl4", "libsqlite3-0", "libqt6widgets6"})
    EXPECT_NE(depends.find(library), std::string::npos) << library << " not in " << depends;
  // libsystemd0 is required only when the build links systemd.
  if (KX_HAVE_SYSTEMD) {
    EXPECT_NE(depends.find("libsystemd0"), std::string::npos) << depends;
  }

  const auto root = home.path() / "root";
  // dpkg-deb -x only extracts the files, so nothing is installed on the machine running the test.
  test::RunningChild unpack("/usr/bin/dpkg-deb", {"-x", deb.string(), root.string()});
  ASSERT_EQ(test::DescribeStatus(unpack.Wait()), "exit 0") << unpack.Err();
  for (const char* file : {"usr/bin/kx-pabx", "usr/bin/kx-pabxd", "usr/share/applications/kx-pabx.desktop",
                           "usr/share/icons/hicolor/scalable/apps/kx-pabx.svg", "usr/lib/sysusers.d/kx-pabx.conf",
                           "usr/lib/systemd/system/kx-pabx.service", "usr/lib/systemd/system/kx-pabx@.service"})
    EXPECT_TRUE(std::filesystem::is_regular_file(root / file)) << file;
  // The units run the installed service, not a path of the build.
  for (const char* unit : {"kx-pabx.service", "kx-pabx@.service"}) {
    const std::string text = Text(root / "usr/lib/systemd/system" / unit);
    // The newlines on both sides make this a whole-line match, and /usr/bin shows the packaged
    // prefix rather than a path in the build directory.
    EXPECT_NE(text.find("\nExecStart=/usr/bin/kx-pabxd $KXPABX_OPTIONS\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nType=notify\n"), std::string::npos) << text;
  }
  // The unpacked service binary must run from its new place and print the release line.
  test::RunningChild version((root / "usr/bin/kx-pabxd").string(), {"--version"});
  EXPECT_EQ(test::DescribeStatus(version.Wait()), "exit 0");
  EXPECT_EQ(version.OutLines(), std::vector<std::string>{"Kx-PABX, Release : 8 Build 2018.05.26"});
}

}  // namespace
}  // namespace kx
