#include "PendingJournal.h"

#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ErrorRecord.h"
#include "Paths.h"

namespace kx {
namespace {

// One prepared statement, finalized on every path.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  explicit operator bool() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  void BindText(int i, const std::string& s) {
    sqlite3_bind_blob(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  std::string Column(int i) const {
    const void* p = sqlite3_column_blob(stmt_, i);
    return p ? std::string(static_cast<const char*>(p), sqlite3_column_bytes(stmt_, i)) : std::string();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Makes sure the file exists with owner-only access before SQLite opens it:
// pending lines carry phone numbers. Returns 0 or the errno of the failure.
int PrepareFile(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  ::fchmod(fd, 0600);
  ::close(fd);
  return 0;
}

}  // namespace

std::filesystem::path PendingJournal::DefaultPath() { return KxHome() / "pending.db"; }

std::unique_ptr<PendingJournal> PendingJournal::Open(const std::filesystem::path& file) {
  for (;;) {
    int err = PrepareFile(file);
    sqlite3* db = nullptr;
    if (err == 0) {
      int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
      if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        std::unique_ptr<PendingJournal> journal(new PendingJournal(db, file));
        if (journal->Exec("PRAGMA journal_mode=WAL") && journal->Exec("PRAGMA synchronous=FULL") &&
            journal->Exec("CREATE TABLE IF NOT EXISTS pending("
                          "id INTEGER PRIMARY KEY AUTOINCREMENT, line BLOB NOT NULL, "
                          "lasterror BLOB NOT NULL DEFAULT x'')"))
          return journal;
        err = EIO;
      } else {
        err = sqlite3_system_errno(db);
        if (err == 0) err = EIO;
        sqlite3_close(db);
      }
    }
    if (!MyErrorHandler(FileErrorRecord(file.string(), "Open", err))) return nullptr;
  }
}

PendingJournal::PendingJournal(sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {}

PendingJournal::~PendingJournal() { sqlite3_close(db_); }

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
  if (lastOsError_ == 0) lastOsError_ = EIO;
  return false;
}

bool PendingJournal::Add(const std::string& line, int64_t& id) {
  Statement st(db_, "INSERT INTO pending(line) VALUES(?)");
  if (!st) return Fail();
  st.BindText(1, line);
  if (sqlite3_step(st.get()) != SQLITE_DONE) return Fail();
  id = sqlite3_last_insert_rowid(db_);
  return true;
}

bool PendingJournal::SetError(int64_t id, const std::string& lastError) {
  Statement st(db_, "UPDATE pending SET lasterror=? WHERE id=?");
  if (!st) return Fail();
  st.BindText(1, lastError);
  sqlite3_bind_int64(st.get(), 2, id);
  if (sqlite3_step(st.get()) != SQLITE_DONE) return Fail();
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
      sqlite3_bind_int64(st.get(), 1, id);
      ok = sqlite3_step(st.get()) == SQLITE_DONE;
      sqlite3_reset(st.get());
    }
    if (!ok) Fail();
  }
  if (ok && Exec("COMMIT")) return true;
  // A failed COMMIT can leave the transaction open; end it, keeping the
  // first failure's text.
  std::string why = lastError_;
  int os = lastOsError_;
  if (sqlite3_get_autocommit(db_) == 0) Exec("ROLLBACK");
  lastError_ = why;
  lastOsError_ = os;
  return false;
}

std::vector<PendingJournal::Entry> PendingJournal::Load() const {
  std::vector<Entry> out;
  Statement st(db_, "SELECT id, line, lasterror FROM pending ORDER BY id");
  if (!st) return out;
  while (sqlite3_step(st.get()) == SQLITE_ROW)
    out.push_back({sqlite3_column_int64(st.get(), 0), st.Column(1), st.Column(2)});
  return out;
}

int64_t PendingJournal::Count() const {
  Statement st(db_, "SELECT count(*) FROM pending");
  return st && sqlite3_step(st.get()) == SQLITE_ROW ? sqlite3_column_int64(st.get(), 0) : 0;
}

}  // namespace kx
