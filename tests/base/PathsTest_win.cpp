// The per-user directory and the program's folder on Windows.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <fstream>

#include "Paths.h"
#include "TempHome.h"

namespace kx {
namespace {

// Sets a variable in the C runtime environment, which KxHome reads; an empty value removes the
// override, as the LOCALAPPDATA test relies on.
void SetEnv(const wchar_t* name, const std::filesystem::path& value) { _wputenv_s(name, value.c_str()); }

TEST(Paths, KxHomeFollowsTheOverrideAndCreatesIt) {
  test::TempHome home;
  const auto nested = home.path() / "a" / "b";
  SetEnv(L"KXPABX_HOME", nested);
  EXPECT_EQ(KxHome(), nested);
  EXPECT_TRUE(std::filesystem::is_directory(nested));
}

TEST(Paths, KxHomeIsEmptyWhenItCannotBeMade) {
  test::TempHome home;
  { std::ofstream touch(home.path() / "file"); }
  SetEnv(L"KXPABX_HOME", home.path() / "file" / "sub");
  EXPECT_TRUE(KxHome().empty());
}

// Without the override, the home is Kx-PABX inside LOCALAPPDATA and is created on demand. The
// previous LOCALAPPDATA is restored at the end, because EXPECT failures do not stop the test.
TEST(Paths, WithoutOverrideKxHomeIsInTheLocalApplicationData) {
  test::TempHome home;
  const wchar_t* old = _wgetenv(L"LOCALAPPDATA");
  const std::wstring saved = old ? old : L"";
  SetEnv(L"KXPABX_HOME", L"");
  SetEnv(L"LOCALAPPDATA", home.path() / "Local");
  EXPECT_EQ(KxHome(), home.path() / "Local" / "Kx-PABX");
  EXPECT_TRUE(std::filesystem::is_directory(home.path() / "Local" / "Kx-PABX"));
  SetEnv(L"LOCALAPPDATA", saved);
}

// ProgramDir must be the folder of the running executable as GetModuleFileNameW reports it; the
// buffer of MAX_PATH*4 wide characters leaves room for long paths.
TEST(Paths, ProgramDirHoldsThisProgram) {
  wchar_t name[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, name, MAX_PATH * 4);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(ProgramDir(), std::filesystem::path(std::wstring(name, n)).parent_path());
  EXPECT_TRUE(std::filesystem::exists(ProgramDir() / std::filesystem::path(std::wstring(name, n)).filename()));
}

}  // namespace
}  // namespace kx
