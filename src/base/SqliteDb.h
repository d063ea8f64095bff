#pragma once
// The small part of SQLite that the settings hive and the journal of pending
// lines share: an owned connection, an owned statement, and opening a file
// that holds private data.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace kx::sql {

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

// One prepared statement, finalized on destruction. A failure to prepare or
// to bind is kept and returned by the next Step(), so callers check once.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // SQLITE_OK unless preparing or a bind failed.
  int rc() const { return rc_; }
  explicit operator bool() const { return stmt_ != nullptr; }
  void Bind(int index, int64_t value) { Keep(sqlite3_bind_int64(stmt_, index, value)); }
  void BindText(int index, const std::string& text) {
    Keep(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
  }
  // Bytes kept exactly (a NUL too); an empty text stays an empty blob, not NULL.
  void BindBytes(int index, const std::string& bytes) {
    Keep(sqlite3_bind_blob(stmt_, index, bytes.empty() ? "" : bytes.data(), static_cast<int>(bytes.size()),
                           SQLITE_TRANSIENT));
  }
  // SQLITE_ROW, SQLITE_DONE or an error; the preparing or binding error when there was one.
  int Step() { return rc_ == SQLITE_OK ? sqlite3_step(stmt_) : rc_; }
  // Makes the statement ready to run again; the bindings stay.
  void Reset() {
    if (stmt_) sqlite3_reset(stmt_);
  }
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

// A connection, or the failure as an SQLite code (with the connection when
// SQLite got that far) or as errno when the file itself could not be opened
// or created.
struct Opened {
  Db db;
  int rc = SQLITE_OK;
  int osError = 0;
};

// Opens `file` read-write, creating it owner-only (0600) when missing and
// tightening a looser mode first: both files hold private data (the exchange
// password, phone numbers). `threading` is SQLITE_OPEN_NOMUTEX or
// SQLITE_OPEN_FULLMUTEX; a locked database is waited for `busyTimeoutMs`.
Opened Open(const std::filesystem::path& file, int threading, int busyTimeoutMs);

}  // namespace kx::sql
