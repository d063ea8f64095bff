// Files the SQLite layer makes are the owner's alone on Linux.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "SqliteDb.h"
#include "TempHome.h"

namespace kx::sql {
namespace {

// Masks with 07777, so setuid, setgid and sticky bits would also show in the comparison.
unsigned ModeOf(const std::filesystem::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0);
  return st.st_mode & 07777;
}

// Open creates a new file with mode 0600 and narrows an existing 0664 file to 0600. The narrowed
// file still accepts writes, whichever mutex flag it was opened with.
TEST(SqliteDb, OpensOwnerOnlyAndTightensALooserFile) {
  test::TempHome home;
  const auto made = home.path() / "new.db";
  Opened fresh = Open(made, SQLITE_OPEN_NOMUTEX, 1000);
  ASSERT_EQ(fresh.rc, SQLITE_OK);
  EXPECT_EQ(ModeOf(made), 0600u);

  const auto loose = home.path() / "loose.db";
  { std::ofstream touch(loose); }
  ASSERT_EQ(::chmod(loose.c_str(), 0664), 0);
  Opened tightened = Open(loose, SQLITE_OPEN_FULLMUTEX, 1000);
  ASSERT_EQ(tightened.rc, SQLITE_OK);
  EXPECT_EQ(ModeOf(loose), 0600u);
  EXPECT_EQ(Exec(tightened.db.get(), "CREATE TABLE t(x)"), SQLITE_OK);
}

}  // namespace
}  // namespace kx::sql
