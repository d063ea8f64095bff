/*
 * Closes a POSIX descriptor with no retry, returning 0 or close's errno.
 */
#include <unistd.h>

#include <cerrno>

#include "UniqueFd.h"

namespace kx {

int CloseDescriptor(int fd) noexcept { return ::close(fd) == 0 ? 0 : errno; }

}  // namespace kx
