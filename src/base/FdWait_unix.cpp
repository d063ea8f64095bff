/*
 * Provides poll-based waits on one descriptor until an absolute steady-clock deadline, which a
 * wake descriptor can cut short, and builds a bounded write and a connect on them. Because
 * deadlines are absolute, a wait resumed after a signal or an early poll return only waits for the
 * time that remains. kNoDeadline means waiting without limit.
 */
#include "FdWait.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "Interrupted.h"

namespace kx {

SteadyClock::time_point DeadlineAfter(std::chrono::milliseconds ms) {
  const auto now = SteadyClock::now();
  // The remaining span up to the maximum time point is compared first, so adding `ms` cannot
  // overflow.
  if (ms >= std::chrono::duration_cast<std::chrono::milliseconds>(kNoDeadline - now)) return kNoDeadline;
  return now + ms;
}

namespace {

int PollTimeout(SteadyClock::time_point deadline) {
  if (deadline == kNoDeadline) return -1;
  const auto left = deadline - SteadyClock::now();
  if (left <= SteadyClock::duration::zero()) return 0;
  // Round up so a wait never ends just short of its deadline.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  // poll takes an int count of milliseconds; longer waits are capped, and WaitFd polls again until
  // the deadline is really reached.
  return ms > 1'000'000'000 ? 1'000'000'000 : static_cast<int>(ms);
}

}  // namespace

WaitResult WaitFd(int fd, short events, int wakeFd, SteadyClock::time_point deadline, short* revents) {
  pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
  // With a negative wake descriptor only the first entry is polled.
  const nfds_t count = wakeFd >= 0 ? 2 : 1;
  for (;;) {
    // The time left is worked out again after a signal.
    const int rc = RetryOnSignal([&] { return ::poll(fds, count, PollTimeout(deadline)); });
    if (rc < 0) return WaitResult::Error;
    if (revents) *revents = fds[0].revents;
    // The wake is checked before readiness, so it wins even when `fd` is ready too.
    if (count == 2 && fds[1].revents) return WaitResult::Woken;
    if (fds[0].revents) return WaitResult::Ready;
    // poll can return before the deadline because of the cap, so without a deadline, or before it,
    // the loop polls again.
    if (deadline != kNoDeadline && SteadyClock::now() >= deadline) return WaitResult::Timeout;
  }
}

WaitResult WaitWake(int wakeFd, SteadyClock::time_point deadline) {
  const WaitResult w = WaitFd(wakeFd, POLLIN, -1, deadline);
  // The wake descriptor is polled as the main descriptor, so its readiness is reported as Woken.
  return w == WaitResult::Ready ? WaitResult::Woken : w;
}

WriteOutcome BoundedWrite(int fd, std::string_view data, std::chrono::milliseconds bound) {
  WriteOutcome out;
  const auto deadline = DeadlineAfter(bound);
  bool first = true;
  while (out.written < data.size()) {
    const ssize_t n = RetryOnSignal([&] { return ::write(fd, data.data() + out.written, data.size() - out.written); });
    if (n > 0) {
      out.written += static_cast<std::size_t>(n);
      first = false;
      continue;
    }
    // A write of zero bytes falls through to the wait, just as EAGAIN does.
    if (n < 0 && errno != EAGAIN) {
      out.error = errno;
      out.failedAtOnce = first;
      return out;
    }
    // No room in the driver: wait for it, but not beyond the bound.
    short revents = 0;
    const WaitResult w = WaitFd(fd, POLLOUT, -1, deadline, &revents);
    if (w == WaitResult::Timeout) {
      out.error = ETIMEDOUT;
      return out;
    }
    if (w == WaitResult::Error) {
      out.error = errno;
      return out;
    }
    // An error or hang-up without writability ends the write; POLLNVAL means the descriptor is not
    // open.
    if ((revents & (POLLERR | POLLHUP | POLLNVAL)) && !(revents & POLLOUT)) {
      out.error = (revents & POLLNVAL) ? EBADF : EIO;
      return out;
    }
    // After a wait, a later refusal no longer counts as failing at once.
    first = false;
  }
  return out;
}

int ConnectFd(int fd, const sockaddr* address, std::size_t length, int wakeFd, SteadyClock::time_point deadline) {
  if (::connect(fd, address, static_cast<socklen_t>(length)) == 0) return 0;
  // Interrupted, the connection goes on being made in the background, and
  // POSIX lets a second connect fail (EALREADY): wait for it instead.
  if (errno != EINPROGRESS && errno != EINTR) return errno;
  const WaitResult w = WaitFd(fd, POLLOUT, wakeFd, deadline);
  if (w == WaitResult::Timeout) return ETIMEDOUT;
  if (w == WaitResult::Woken) return ECANCELED;
  if (w == WaitResult::Error) return errno;
  int err = 0;
  socklen_t len = sizeof err;
  // SO_ERROR gives the outcome of the background connect; 0 means it succeeded.
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
  return err;
}

}  // namespace kx
