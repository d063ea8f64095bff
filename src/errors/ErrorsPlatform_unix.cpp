/*
 * Implements the platform layer for Linux with the C library and system calls, and the functions
 * share no state. Most failures give a neutral result (null text, 0, false or an empty string),
 * while OpenForAppend returns -1.
 */
#include <fcntl.h>
#include <gnu/libc-version.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "ErrorRecord.h"
#include "ErrorsPlatform.h"

namespace kx {

const int kEstale = ESTALE;

const char* OsErrorDescription(int code) { return ::strerrordesc_np(code); }

// O_APPEND puts every write at the current end of the file, and O_CLOEXEC keeps the descriptor out
// of programs started with execve.
int OpenForAppend(const char* path) { return ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644); }

int64_t FileSizeOf(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

bool IsWritableFolder(const std::filesystem::path& dir) { return ::access(dir.c_str(), W_OK) == 0; }

namespace {

// f_type values of the network file systems (see statfs(2)).
constexpr long kNetworkMagics[] = {
    0x6969,               // NFS
    0x517B,               // SMB
    0xFF534D42,           // CIFS
    0xFE534D42,           // SMB2
    0x01021997,           // 9P (v9fs)
    0x65735546,           // FUSE (sshfs and the like)
    0x00C36400,           // Ceph
    0x47504653,           // GPFS
    0x5346414F,           // AFS
};

}  // namespace

bool IsOnNetworkFileSystem(const std::string& fileName) {
  // Walks upward until statfs succeeds, so a file not yet created is judged by its nearest
  // existing folder. For a/b/c.txt with only a present, it tries a/b/c.txt, then a/b, then a.
  std::filesystem::path path = fileName.empty() ? "." : fileName;
  for (;;) {
    struct statfs fs {};
    if (::statfs(path.c_str(), &fs) == 0) {
      for (long magic : kNetworkMagics)
        if (static_cast<long>(fs.f_type) == magic) return true;
      return false;
    }
    // A root path whose statfs fails ends the walk with false.
    if (!path.has_relative_path() || path.parent_path() == path) return false;
    path = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  }
}

std::string RuntimeText() {
  std::string text = "C++ run-time: GNU libstdc++ " + std::to_string(_GLIBCXX_RELEASE) + " (" +
                     std::to_string(__GLIBCXX__) + "), GNU C Library " + gnu_get_libc_version();
  return text;
}

std::string SystemText() {
  std::string name;
  std::ifstream release("/etc/os-release");
  for (std::string line; std::getline(release, line);) {
    if (line.rfind("PRETTY_NAME=", 0) == 0) {
      name = line.substr(12);
      // Strips one pair of surrounding quotes; if several PRETTY_NAME lines occur, the last one
      // wins.
      if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    }
  }
  utsname u{};
  if (::uname(&u) == 0) {
    std::string kernel = std::string(u.sysname) + " " + u.release + " " + u.version;
    name = name.empty() ? kernel : name + ", " + kernel;
  }
  return name;
}

std::string ComputerName() {
  char host[256] = {};
  // The zeroed buffer and the length one short of its size keep the name terminated even when it
  // is truncated.
  if (::gethostname(host, sizeof host - 1) != 0) return {};
  return host;
}

int64_t UtcOffsetAt(time_t t) {
  tm local{};
  return ::localtime_r(&t, &local) ? local.tm_gmtoff : 0;
}

void QuickExit(int status) { std::quick_exit(status); }

}  // namespace kx
