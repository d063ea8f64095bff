// The per-user directory is held by one process at a time.
#include <gtest/gtest.h>

#include <fstream>

#include "HomeLock.h"
#include "TempHome.h"

namespace kx {
namespace {

// Take fills the reason and returns nothing while another holder has the directory. The message
// names the directory and ends with the holding process in parentheses, and the check that its
// length exceeds the prefix by more than one shows that something stands inside them.
TEST(HomeLock, OneHolderAtATimeAndTheOthersAreToldWho) {
  test::TempHome home;
  std::string why;
  auto held = HomeLock::Take(home.path(), why);
  ASSERT_TRUE(held) << why;
  EXPECT_EQ(held->Directory(), home.path());

  std::string refused;
  EXPECT_FALSE(HomeLock::Take(home.path(), refused));
  const std::string prefix = "the settings directory " + home.path().string() + " is in use by another Kx-PABX (process ";
  ASSERT_EQ(refused.substr(0, prefix.size()), prefix);
  EXPECT_EQ(refused.back(), ')');
  EXPECT_GT(refused.size(), prefix.size() + 1);

  // Dropping the first holder frees the directory, so a new Take succeeds.
  held.reset();
  EXPECT_TRUE(HomeLock::Take(home.path(), why)) << why;
}

TEST(HomeLock, ADirectoryThatCannotBeMadeIsNamed) {
  test::TempHome home;
  { std::ofstream(home.path() / "file") << "x"; }
  std::string why;
  // A path below a regular file cannot be created, so Take fails and gives that reason.
  EXPECT_FALSE(HomeLock::Take(home.path() / "file" / "sub", why));
  EXPECT_EQ(why.rfind("cannot make the settings directory ", 0), 0u) << why;
}

}  // namespace
}  // namespace kx
