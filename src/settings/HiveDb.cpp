#include "HiveDb.h"

#include <cerrno>

#include "Paths.h"
#include "SqliteHive.h"

namespace kx::hive {
namespace {

using sql::Exec;
using sql::Statement;

constexpr int kBusyTimeoutMs = 10000;
constexpr int64_t kSchemaVersion = 1;

int Int64Of(sqlite3* db, const char* sql, int64_t& value) {
  Statement query(db, sql);
  int rc = query.Step();
  if (rc == SQLITE_ROW) {
    value = query.Int(0);
    return SQLITE_OK;
  }
  return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
}

// Key names and value names compare with ASCII case folding (NOCASE), as
// Windows compares them; the first spelling of a name is kept. A root is a
// key with parent 0 named by its number.
int CreateTables(sqlite3* db) {
  int rc = Exec(db, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return rc;
  int64_t version = 0;
  rc = Int64Of(db, "PRAGMA user_version", version);
  if (rc == SQLITE_OK && version == 0) {
    rc = Exec(db,
              "CREATE TABLE IF NOT EXISTS keys("
              " id INTEGER PRIMARY KEY,"
              " parent INTEGER NOT NULL,"
              " name TEXT NOT NULL COLLATE NOCASE,"
              " class TEXT NOT NULL DEFAULT '',"
              " UNIQUE(parent, name));"
              "CREATE TABLE IF NOT EXISTS vals("
              " key INTEGER NOT NULL,"
              " name TEXT NOT NULL COLLATE NOCASE,"
              " type INTEGER NOT NULL,"
              " data BLOB,"
              " PRIMARY KEY(key, name)) WITHOUT ROWID;"
              "PRAGMA user_version = 1;");
  }
  if (rc == SQLITE_OK) return Exec(db, "COMMIT");
  Exec(db, "ROLLBACK");
  return rc;
}

}  // namespace

Opened OpenHive() {
  Opened result;
  errno = 0;
  const std::filesystem::path dir = KxHome();
  if (dir.empty()) {
    // The per-user directory is missing and cannot be made.
    result.path = SqliteHive::kFileName;
    result.osError = errno != 0 ? errno : ENOENT;
    return result;
  }
  result.path = dir / SqliteHive::kFileName;
  // Owner-only: the hive holds the exchange password.
  sql::Opened opened = sql::Open(result.path, SQLITE_OPEN_NOMUTEX, kBusyTimeoutMs);
  result.db = std::move(opened.db);
  result.rc = opened.rc;
  if ((result.osError = opened.osError) != 0 || result.rc != SQLITE_OK) return result;
  sqlite3* raw = result.db.get();
  sqlite3_extended_result_codes(raw, 1);
  // EXTRA also syncs the directory once the journal is gone, so a commit
  // survives a power cut and not only a crash.
  result.rc = Exec(raw, "PRAGMA synchronous = EXTRA");
  int64_t version = 0;
  if (result.rc == SQLITE_OK) result.rc = Int64Of(raw, "PRAGMA user_version", version);
  if (result.rc == SQLITE_OK && version < kSchemaVersion) result.rc = CreateTables(raw);
  return result;
}

}  // namespace kx::hive
