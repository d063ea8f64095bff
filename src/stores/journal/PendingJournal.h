#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kx {

// The durable copy of the pending lines: every accepted line is written here
// before the next character from the exchange is looked at, and leaves only
// when the server accepted it or the operator deleted it. A SQLite file in the
// per-user directory (write-ahead log); every change is one transaction, and
// every change but RemoveGrouped is on the disk when it returns.
class PendingJournal {
 public:
  struct Entry {
    int64_t id = 0;  // grows with arrival order
    std::string line;
    std::string lastError;
  };

  // Opens (creating when missing) the journal file. When it cannot be opened
  // the operator is asked through the error handler and may retry; null when
  // the operator gave up.
  static std::unique_ptr<PendingJournal> Open(const std::filesystem::path& file);
  // The journal of this user: KxHome()/"pending.db".
  static std::filesystem::path DefaultPath();

  ~PendingJournal();
  PendingJournal(const PendingJournal&) = delete;
  PendingJournal& operator=(const PendingJournal&) = delete;

  // Each returns false when the write could not be made durable; the text of
  // the failure is then in LastError().
  bool Add(const std::string& line, int64_t& id);
  bool SetError(int64_t id, const std::string& lastError);
  bool Remove(const std::vector<int64_t>& ids);  // all or none

  // Removals of uploaded lines share their disk flush, so that a drain is
  // not one flush per line: at most kGroupLines - 1 removals, none older
  // than kGroupAge when the next one comes, wait for the next flush.
  static constexpr int kGroupLines = 32;
  static constexpr std::chrono::milliseconds kGroupAge{50};
  // Takes one uploaded line out. Committed when it returns, so a killed
  // process keeps the removal; only a power cut or a system crash can undo
  // it, and then for at most kGroupLines - 1 lines, which come back pending
  // and are sent again.
  bool RemoveGrouped(int64_t id);
  // Puts every committed removal on the disk; cheap when none waits.
  bool Flush();
  // Removals committed but not yet on the disk.
  int Unflushed() const { return unflushed_; }
  std::vector<Entry> Load() const;               // in arrival order
  int64_t Count() const;
  const std::string& LastError() const { return lastError_; }
  // errno behind the last failure (EIO when SQLite gave none).
  int LastOsError() const { return lastOsError_; }
  const std::filesystem::path& File() const { return file_; }

 private:
  explicit PendingJournal(sqlite3* db, std::filesystem::path file);
  bool Exec(const char* sql);
  bool Fail();  // records the connection's failure; always false
  bool DeleteOne(int64_t id);
  // Runs a statement prepared once and kept (the drain path would otherwise
  // parse the same SQL for every line); `id` is bound when not 0.
  bool Step(sqlite3_stmt*& kept, const char* sql, int64_t id = 0);
  // Any durable commit flushes the removals written before it.
  void Flushed() { unflushed_ = 0; }

  sqlite3* db_;
  sqlite3_stmt* deleteOne_ = nullptr;
  sqlite3_stmt* syncNormal_ = nullptr;
  sqlite3_stmt* syncFull_ = nullptr;
  std::filesystem::path file_;
  mutable std::string lastError_;
  int lastOsError_ = 0;
  int unflushed_ = 0;
  std::chrono::steady_clock::time_point oldestUnflushed_;
};

}  // namespace kx
