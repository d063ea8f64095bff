/*
 * Locks a settings directory on POSIX systems with flock on a lock file inside it. Take makes the
 * directory owner-only when missing, opens or creates the file, and tries an exclusive lock that
 * does not wait. When another process holds it, HolderOf reads the process id that holder wrote so
 * `why` can name it. On success the file is emptied and this process's id written; the returned
 * HomeLock keeps the descriptor, and with it the lock.
 */
#include "HomeLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Interrupted.h"

namespace kx {

namespace {

// The process id the holder wrote into the lock file, or "".
std::string HolderOf(int fd) {
  char buf[32] = {};
  // pread reads from offset 0 whatever the file position; at most 31 bytes, leaving the buffer
  // NUL-terminated.
  const ssize_t n = RetryOnSignal([&] { return ::pread(fd, buf, sizeof buf - 1, 0); });
  std::string text = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  // Text with any non-digit becomes empty, so the message names no garbled id; empty text stays
  // empty.
  return text.find_first_not_of("0123456789") == std::string::npos ? text : std::string();
}

}  // namespace

std::unique_ptr<HomeLock> HomeLock::Take(const std::filesystem::path& dir, std::string& why) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      why = "cannot make the settings directory " + dir.string() + ": " + ec.message();
      return nullptr;
    }
    ::chmod(dir.c_str(), 0700);
  }
  const std::filesystem::path file = dir / "kx-pabx.lock";
  UniqueFd fd(RetryOnSignal([&] { return ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); }));
  if (!fd) {
    why = "cannot lock the settings directory " + dir.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  // With LOCK_NB a lock held elsewhere fails at once with EWOULDBLOCK instead of blocking.
  if (RetryOnSignal([&] { return ::flock(fd.get(), LOCK_EX | LOCK_NB); }) != 0) {
    const int err = errno;
    if (err != EWOULDBLOCK) {
      why = "cannot lock the settings directory " + dir.string() + ": " + std::strerror(err);
      return nullptr;
    }
    const std::string pid = HolderOf(fd.get());
    why = "the settings directory " + dir.string() + " is in use by another Kx-PABX" +
          (pid.empty() ? std::string() : " (process " + pid + ")");
    return nullptr;
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Truncating first keeps digits of a longer earlier id from trailing a shorter one; a failed
  // write still leaves the lock held.
  if (::ftruncate(fd.get(), 0) == 0) RetryOnSignal([&] { return ::pwrite(fd.get(), pid.data(), pid.size(), 0); });
  return std::unique_ptr<HomeLock>(new HomeLock(dir, std::move(fd)));
}

}  // namespace kx
