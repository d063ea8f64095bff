/*
 * Locks a settings directory on Windows with LockFileEx on one byte of a lock file inside it. Take
 * makes the directory when missing, opens the file without handle inheritance, and asks for an
 * exclusive lock that fails at once. A lock held elsewhere yields a message naming the process id
 * that HolderOf reads from the start of the file. On success the file is cut to zero and this
 * process's id written through the handle; the returned HomeLock keeps the descriptor, and so the
 * lock.
 */
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "HomeLock.h"

namespace kx {

namespace {

// A lock on Windows keeps others from reading the bytes it covers, so it
// covers one byte far past the process id the file holds.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

// The kernel handle behind a C runtime descriptor, which LockFileEx, ReadFile and WriteFile need.
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// The process id the holder wrote into the lock file, or "".
std::string HolderOf(int fd) {
  char buf[32] = {};
  DWORD n = 0;
  OVERLAPPED at{};
  // The zeroed OVERLAPPED makes the read start at offset 0; a failed read counts as nothing read.
  if (!ReadFile(HandleOf(fd), buf, sizeof buf - 1, &n, &at)) n = 0;
  std::string text(buf, n);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text.find_first_not_of("0123456789") == std::string::npos ? text : std::string();
}

std::string SystemText(DWORD code) {
  char text[256] = {};
  // Asks the system for the message text of `code`, at most 255 characters.
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                 sizeof text, nullptr);
  std::string out(text, n);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
    out.pop_back();
  // Trailing line breaks, spaces and the final period are trimmed so the text fits after a colon;
  // no text at all gives "system error" and the number.
  return out.empty() ? "system error " + std::to_string(code) : out;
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
  }
  const std::filesystem::path file = dir / "kx-pabx.lock";
  UniqueFd fd(_wopen(file.c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE));
  if (!fd) {
    why = "cannot lock the settings directory " + dir.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  // Held by the open handle: it goes with the process, however that ends.
  OVERLAPPED where{};
  where.OffsetHigh = kLockOffsetHigh;
  // The locked byte is at 0x7FFFFFFF00000000 (high word 0x7FFFFFFF, low word 0), far beyond the id
  // at the start, so a contender can still read the id.
  if (!LockFileEx(HandleOf(fd.get()), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
    const DWORD err = GetLastError();
    // Both codes mean the byte is locked by another handle; any other failure is reported as
    // itself.
    if (err != ERROR_LOCK_VIOLATION && err != ERROR_IO_PENDING) {
      why = "cannot lock the settings directory " + dir.string() + ": " + SystemText(err);
      return nullptr;
    }
    const std::string pid = HolderOf(fd.get());
    why = "the settings directory " + dir.string() + " is in use by another Kx-PABX" +
          (pid.empty() ? std::string() : " (process " + pid + ")");
    return nullptr;
  }
  const std::string pid = std::to_string(_getpid()) + "\n";
  // Writing only after a successful truncate keeps an older, longer id from leaving trailing
  // digits.
  if (_chsize(fd.get(), 0) == 0) {
    DWORD written = 0;
    OVERLAPPED at{};
    WriteFile(HandleOf(fd.get()), pid.data(), static_cast<DWORD>(pid.size()), &written, &at);
  }
  return std::unique_ptr<HomeLock>(new HomeLock(dir, std::move(fd)));
}

}  // namespace kx
