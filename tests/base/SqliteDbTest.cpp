// The SQLite layer shared by the settings hive and the journal, on real files
// (also on Windows, with SQLite built from its amalgamation).
#include <gtest/gtest.h>

#include <fstream>

#include "SqliteDb.h"
#include "TempHome.h"

namespace kx::sql {
namespace {

TEST(SqliteDb, FailuresAreReportedNotHidden) {
  test::TempHome home;
  Opened dir = Open(home.path(), SQLITE_OPEN_NOMUTEX, 1000);
  EXPECT_EQ(dir.osError, EISDIR);
  EXPECT_FALSE(dir.db);

  const auto text = home.path() / "not-a-db";
  { std::ofstream(text) << "this is not a database file, only some text that is long enough\n"; }
  Opened wrong = Open(text, SQLITE_OPEN_NOMUTEX, 1000);
  ASSERT_EQ(wrong.rc, SQLITE_OK);  // SQLite reads the file only when asked
  EXPECT_EQ(Exec(wrong.db.get(), "CREATE TABLE t(x)"), SQLITE_NOTADB);
}

TEST(SqliteDb, StatementKeepsBytesAndItsFirstFailure) {
  test::TempHome home;
  Opened opened = Open(home.path() / "s.db", SQLITE_OPEN_NOMUTEX, 1000);
  sqlite3* db = opened.db.get();
  ASSERT_EQ(Exec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, data BLOB)"), SQLITE_OK);

  const std::string bytes("a\0\xff\r\n", 5);
  {
    Statement insert(db, "INSERT INTO t(data) VALUES(?1)");
    for (const std::string& value : {bytes, std::string()}) {
      insert.BindBytes(1, value);
      ASSERT_EQ(insert.Step(), SQLITE_DONE);
      insert.Reset();
    }
  }
  Statement query(db, "SELECT data, typeof(data) FROM t ORDER BY id");
  ASSERT_EQ(query.Step(), SQLITE_ROW);
  EXPECT_EQ(query.Bytes(0), bytes);
  ASSERT_EQ(query.Step(), SQLITE_ROW);
  EXPECT_EQ(query.Bytes(0), "");
  EXPECT_EQ(query.Bytes(1), "blob");  // empty, not NULL
  EXPECT_EQ(query.Step(), SQLITE_DONE);

  Statement badBind(db, "SELECT ?1");
  badBind.Bind(2, 7);
  badBind.Bind(1, 7);
  EXPECT_EQ(badBind.Step(), SQLITE_RANGE);
  Statement badSql(db, "SELEKT 1");
  EXPECT_FALSE(badSql);
  EXPECT_EQ(badSql.Step(), SQLITE_ERROR);
}

}  // namespace
}  // namespace kx::sql
