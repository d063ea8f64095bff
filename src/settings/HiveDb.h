#pragma once
// SQLite plumbing of the hive file; used by SqliteHive.cpp only.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace kx::hive {

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

// One prepared statement, finalized on destruction.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // SQLITE_OK unless preparing or a bind failed.
  int rc() const { return rc_; }
  void Bind(int index, int64_t value) { Keep(sqlite3_bind_int64(stmt_, index, value)); }
  void BindText(int index, const std::string& text) {
    Keep(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
  }
  // Bytes kept exactly; an empty text stays an empty blob, not NULL.
  void BindBytes(int index, const std::string& bytes) {
    Keep(sqlite3_bind_blob(stmt_, index, bytes.empty() ? "" : bytes.data(), static_cast<int>(bytes.size()),
                           SQLITE_TRANSIENT));
  }
  // SQLITE_ROW, SQLITE_DONE or an error; the preparing error when there was one.
  int Step() { return rc_ == SQLITE_OK ? sqlite3_step(stmt_) : rc_; }
  int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string Bytes(int column) const {
    const void* data = sqlite3_column_blob(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
  }

 private:
  void Keep(int rc) {
    if (rc_ == SQLITE_OK) rc_ = rc;
  }
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

// Runs statements without results; SQLite result code.
int Exec(sqlite3* db, const char* sql);

// The result of opening the hive: a ready connection, or the failure as an
// SQLite code (with the connection when SQLite got that far) or as errno
// when the file itself could not be opened or created.
struct Opened {
  Db db;
  int rc = SQLITE_OK;
  int osError = 0;
  std::filesystem::path path;
};

// Opens (creating when missing) the hive file in KxHome() with mode 0600,
// tightens a looser mode, and brings its tables up to date.
Opened OpenHive();

}  // namespace kx::hive
