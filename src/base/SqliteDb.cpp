/*
 * Opens SQLite files: PreparePrivateFile first makes the file exist owner-only, so SQLite opens it
 * read-write without creating it. The connection is kept even when opening fails so its error can
 * be read, and the busy timeout is set only on success.
 */
#include "SqliteDb.h"

#include "PrivateFile.h"

namespace kx::sql {

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

Opened Open(const std::filesystem::path& file, int threading, int busyTimeoutMs) {
  Opened result;
  if ((result.osError = PreparePrivateFile(file)) != 0) return result;
  sqlite3* raw = nullptr;
  // SQLite takes UTF-8 names on every system.
  const std::u8string name = file.u8string();
  result.rc = sqlite3_open_v2(reinterpret_cast<const char*>(name.c_str()), &raw, SQLITE_OPEN_READWRITE | threading,
                              nullptr);
  // Kept even on failure, so the connection SQLite may return is still closed by DbCloser.
  result.db.reset(raw);
  if (result.rc == SQLITE_OK) sqlite3_busy_timeout(raw, busyTimeoutMs);
  return result;
}

}  // namespace kx::sql
