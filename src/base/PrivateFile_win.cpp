#include "PrivateFile.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

namespace kx {

// A new file takes the access list of its folder: in the per-user folder
// that is the user, the administrators and the system. The C runtime
// translates the system's failure into errno for the callers.
int PreparePrivateFile(const std::filesystem::path& path) {
  // The system answers "access denied" for a folder; say what it is.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return EISDIR;
  const int fd = _wopen(path.c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  if (fd < 0) return errno;
  _close(fd);
  return 0;
}

}  // namespace kx
