// The per-user directory on Linux.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "Paths.h"
#include "TempHome.h"

namespace kx {
namespace {

// KXPABX_HOME overrides the directory. KxHome creates the missing levels a and b, and the
// permission bits must be exactly 0700.
TEST(Paths, KxHomeFollowsTheOverrideAndCreatesItOwnerOnly) {
  test::TempHome home;
  const auto nested = home.path() / "a" / "b";
  ::setenv("KXPABX_HOME", nested.c_str(), 1);
  EXPECT_EQ(KxHome(), nested);
  struct stat st {};
  ASSERT_EQ(::stat(nested.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A path below a plain file cannot be made, so KxHome returns an empty path instead of failing.
TEST(Paths, KxHomeIsEmptyWhenItCannotBeMade) {
  test::TempHome home;
  { std::ofstream touch(home.path() / "file"); }
  ::setenv("KXPABX_HOME", (home.path() / "file" / "sub").c_str(), 1);
  EXPECT_TRUE(KxHome().empty());
}

}  // namespace
}  // namespace kx
