/*
 * Opens the master side of a pseudo-terminal, records the slave's path for the port under test,
 * and lets the test write bytes to the master and read them back within a deadline.
 */
#include "PtyPair.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "Interrupted.h"

namespace kx::test {

PtyPair::PtyPair() : master_(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
  // grantpt and unlockpt must both succeed before the slave path can be opened.
  if (!master_ || ::grantpt(master_.get()) != 0 || ::unlockpt(master_.get()) != 0)
    throw std::runtime_error("no pseudo-terminal");
  char name[128];
  if (::ptsname_r(master_.get(), name, sizeof name) != 0) throw std::runtime_error("ptsname failed");
  slavePath_ = name;
}

bool PtyPair::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    // write may accept only part of the bytes, so the loop sends the rest. A zero or failed write
    // ends it with false.
    const ssize_t n = RetryOnSignal([&] { return ::write(master_.get(), bytes.data(), bytes.size()); });
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string PtyPair::Read(std::size_t count, std::chrono::milliseconds timeout) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (got.size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd pfd{master_.get(), POLLIN, 0};
    // A timeout or poll failure loops back to recompute the time left, and that ends the loop once
    // the deadline has passed.
    if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[4096];
    // Reads no more than is still wanted, so the result never exceeds count.
    const ssize_t n = RetryOnSignal([&] { return ::read(master_.get(), buf, std::min(sizeof buf, count - got.size())); });
    // A read of zero bytes, or EAGAIN, goes round again until the deadline. Any other read error
    // ends it with what came so far.
    if (n > 0)
      got.append(buf, static_cast<std::size_t>(n));
    else if (n < 0 && errno != EAGAIN)
      break;
  }
  return got;
}

}  // namespace kx::test
