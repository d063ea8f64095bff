#include "WakeFd.h"

#include <sys/eventfd.h>

#include <cerrno>
#include <cstdint>

namespace kx {

WakeFd::WakeFd() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (!fd_) error_ = errno;
}

bool WakeFd::Signal() {
  const uint64_t one = 1;
  for (;;) {
    if (::write(fd_.get(), &one, sizeof one) == sizeof one) return true;
    if (errno == EINTR) continue;
    // EAGAIN: the counter is saturated, so it is readable already.
    return errno == EAGAIN;
  }
}

void WakeFd::Drain() {
  uint64_t value = 0;
  while (::read(fd_.get(), &value, sizeof value) < 0 && errno == EINTR) {
  }
}

}  // namespace kx
