/*
 * Creates or tightens a private file: open with mode 0600, fstat, and fchmod to 0600 when looser.
 */
#include "PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "Interrupted.h"
#include "UniqueFd.h"

namespace kx {

int PreparePrivateFile(const std::filesystem::path& path) {
  UniqueFd file(RetryOnSignal([&] { return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); }));
  if (!file) return errno;
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return errno;
  // 07177 picks any group or other bit, owner execute, setuid, setgid or sticky; 0644 & 07177 is
  // 0044, so it is tightened.
  if ((st.st_mode & 07177) != 0 && ::fchmod(file.get(), 0600) != 0) return errno;
  return 0;
}

}  // namespace kx
