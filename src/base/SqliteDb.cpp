#include "SqliteDb.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "Interrupted.h"
#include "UniqueFd.h"

namespace kx::sql {
namespace {

// Returns 0 or errno. The descriptor is closed before SQLite opens the file:
// closing any descriptor of a file drops the process's POSIX locks on it.
int PrepareFile(const std::filesystem::path& path) {
  UniqueFd file(RetryOnSignal([&] { return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); }));
  if (!file) return errno;
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return errno;
  if ((st.st_mode & 07177) != 0 && ::fchmod(file.get(), 0600) != 0) return errno;
  return 0;
}

}  // namespace

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

Opened Open(const std::filesystem::path& file, int threading, int busyTimeoutMs) {
  Opened result;
  if ((result.osError = PrepareFile(file)) != 0) return result;
  sqlite3* raw = nullptr;
  result.rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | threading, nullptr);
  result.db.reset(raw);
  if (result.rc == SQLITE_OK) sqlite3_busy_timeout(raw, busyTimeoutMs);
  return result;
}

}  // namespace kx::sql
