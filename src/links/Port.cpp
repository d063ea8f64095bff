/*
 * Implements the bounded device write shared by the port classes, recording every failure in the
 * Port error state.
 */
#include "Port.h"

#include <cerrno>

#include "FdWait.h"

namespace kx {

std::size_t Port::WriteDevice(int fd, std::string_view data, std::chrono::milliseconds bound,
                              const char* failedText) {
  if (fd < 0) {
    Fail(failedText, EBADF);
    return 0;
  }
  // Empty data writes nothing and records no failure, unlike a closed fd.
  if (data.empty()) return 0;
  const WriteOutcome out = BoundedWrite(fd, data, bound);
  if (out.failedAtOnce) {
    Fail(failedText, out.error);
    return 0;
  }
  // A partial write is recorded as a failure but still returns the count written.
  if (out.written != data.size()) Fail("Error writing to device.", out.error);
  return out.written;
}

}  // namespace kx
