#include "WakeFd.h"

#include <sys/eventfd.h>

#include <cerrno>
#include <cstdint>

#include "Interrupted.h"

namespace kx {

WakeFd::WakeFd() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (!fd_) error_ = errno;
}

bool WakeFd::Signal() {
  const uint64_t one = 1;
  if (RetryOnSignal([&] { return ::write(fd_.get(), &one, sizeof one); }) == sizeof one) return true;
  // EAGAIN: the counter is saturated, so it is readable already.
  return errno == EAGAIN;
}

void WakeFd::Drain() {
  uint64_t value = 0;
  RetryOnSignal([&] { return ::read(fd_.get(), &value, sizeof value); });
}

}  // namespace kx
