#include "PendingJournal.h"

#include <cerrno>

#include "ErrorRecord.h"
#include "Paths.h"
#include "SqliteDb.h"

namespace kx {

using sql::Statement;

std::filesystem::path PendingJournal::DefaultPath() { return KxHome() / "pending.db"; }

std::unique_ptr<PendingJournal> PendingJournal::Open(const std::filesystem::path& file) {
  for (;;) {
    // Owner-only: pending lines carry phone numbers.
    sql::Opened opened = sql::Open(file, SQLITE_OPEN_FULLMUTEX, 5000);
    int err = opened.osError;
    if (err == 0) {
      if (opened.rc == SQLITE_OK) {
        std::unique_ptr<PendingJournal> journal(new PendingJournal(opened.db.release(), file));
        if (journal->Exec("PRAGMA journal_mode=WAL") && journal->Exec("PRAGMA synchronous=FULL") &&
            journal->Exec("CREATE TABLE IF NOT EXISTS pending("
                          "id INTEGER PRIMARY KEY AUTOINCREMENT, line BLOB NOT NULL, "
                          "lasterror BLOB NOT NULL DEFAULT x'')"))
          return journal;
        err = EIO;
      } else {
        err = sqlite3_system_errno(opened.db.get());
        if (err == 0) err = EIO;
      }
    }
    if (!MyErrorHandler(FileErrorRecord(file.string(), "Open", err))) return nullptr;
  }
}

PendingJournal::PendingJournal(sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {}

PendingJournal::~PendingJournal() { sqlite3_close_v2(db_); }

bool PendingJournal::Exec(const char* sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
  Fail();
  if (msg) lastError_ = msg;
  sqlite3_free(msg);
  return false;
}

bool PendingJournal::Fail() {
  lastError_ = sqlite3_errmsg(db_);
  lastOsError_ = sqlite3_system_errno(db_);
  // A full disk often leaves no errno behind in SQLite.
  if (lastOsError_ == 0) lastOsError_ = sqlite3_errcode(db_) == SQLITE_FULL ? ENOSPC : EIO;
  return false;
}

bool PendingJournal::Add(const std::string& line, int64_t& id) {
  Statement st(db_, "INSERT INTO pending(line) VALUES(?)");
  if (!st) return Fail();
  st.BindBytes(1, line);
  if (st.Step() != SQLITE_DONE) return Fail();
  id = sqlite3_last_insert_rowid(db_);
  Flushed();
  return true;
}

bool PendingJournal::SetError(int64_t id, const std::string& lastError) {
  Statement st(db_, "UPDATE pending SET lasterror=? WHERE id=?");
  if (!st) return Fail();
  st.BindBytes(1, lastError);
  st.Bind(2, id);
  if (st.Step() != SQLITE_DONE) return Fail();
  Flushed();
  return true;
}

bool PendingJournal::Remove(const std::vector<int64_t>& ids) {
  if (ids.empty()) return true;
  if (!Exec("BEGIN IMMEDIATE")) return false;
  bool ok = false;
  {
    Statement st(db_, "DELETE FROM pending WHERE id=?");
    ok = static_cast<bool>(st);
    for (int64_t id : ids) {
      if (!ok) break;
      st.Bind(1, id);
      ok = st.Step() == SQLITE_DONE;
      st.Reset();
    }
    if (!ok) Fail();
  }
  if (ok && Exec("COMMIT")) {
    Flushed();
    return true;
  }
  // A failed COMMIT can leave the transaction open; end it, keeping the
  // first failure's text.
  std::string why = lastError_;
  int os = lastOsError_;
  if (sqlite3_get_autocommit(db_) == 0) Exec("ROLLBACK");
  lastError_ = why;
  lastOsError_ = os;
  return false;
}

bool PendingJournal::DeleteOne(int64_t id) {
  Statement st(db_, "DELETE FROM pending WHERE id=?");
  st.Bind(1, id);
  return st.Step() == SQLITE_DONE || Fail();
}

bool PendingJournal::RemoveGrouped(int64_t id) {
  const auto now = std::chrono::steady_clock::now();
  if (unflushed_ + 1 >= kGroupLines || (unflushed_ > 0 && now - oldestUnflushed_ >= kGroupAge)) {
    // This commit's flush takes the waiting removals to the disk with it.
    if (!DeleteOne(id)) return false;
    Flushed();
    return true;
  }
  // In WAL mode NORMAL commits without flushing the log; the next FULL
  // commit flushes it, with every frame written before.
  if (!Exec("PRAGMA synchronous=NORMAL")) return false;
  const bool ok = DeleteOne(id);
  if (ok && unflushed_++ == 0) oldestUnflushed_ = now;
  const std::string why = lastError_;
  const int os = lastOsError_;
  if (!Exec("PRAGMA synchronous=FULL")) return false;
  if (!ok) {
    lastError_ = why;
    lastOsError_ = os;
  }
  return ok;
}

bool PendingJournal::Flush() {
  if (unflushed_ == 0) return true;
  // A checkpoint flushes the log first; a complete one also flushes the
  // file it copied the log into.
  int logFrames = 0, copied = 0;
  if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied) != SQLITE_OK)
    return Fail();
  // Held back by a reader: the removals stay counted, so the next
  // RemoveGrouped still flushes in time.
  if (copied == logFrames) Flushed();
  return true;
}

std::vector<PendingJournal::Entry> PendingJournal::Load() const {
  std::vector<Entry> out;
  Statement st(db_, "SELECT id, line, lasterror FROM pending ORDER BY id");
  if (!st) return out;
  while (st.Step() == SQLITE_ROW) out.push_back({st.Int(0), st.Bytes(1), st.Bytes(2)});
  return out;
}

int64_t PendingJournal::Count() const {
  Statement st(db_, "SELECT count(*) FROM pending");
  return st && st.Step() == SQLITE_ROW ? st.Int(0) : 0;
}

}  // namespace kx
