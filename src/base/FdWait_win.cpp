// Waits on sockets with select(): it reports a refused connect in the
// exception set, which WSAPoll on older systems does not.
#include <winsock2.h>

#include <cerrno>

#include "FdWait.h"
#include "WinSocket.h"

namespace kx {

// Gives kNoDeadline when now plus `ms` would reach or pass it, so the sum never overflows the
// clock and a huge bound becomes a wait without limit.
SteadyClock::time_point DeadlineAfter(std::chrono::milliseconds ms) {
  const auto now = SteadyClock::now();
  if (ms >= std::chrono::duration_cast<std::chrono::milliseconds>(kNoDeadline - now)) return kNoDeadline;
  return now + ms;
}

namespace {

// select() overwrites these sets with only the ready sockets, so WaitFd builds them afresh before
// every call.
struct SocketSets {
  fd_set read, write, except;
};

// One select() until `deadline`; the count of ready sockets, 0 on time-out,
// -1 with errno on failure.
int SelectUntil(SocketSets& sets, SteadyClock::time_point deadline) {
  timeval tv{};
  timeval* wait = nullptr;
  // With no deadline `wait` stays null and select blocks until a socket in the sets is ready.
  if (deadline != kNoDeadline) {
    const auto left = deadline - SteadyClock::now();
    // Rounded up so a wait never ends just short of its deadline.
    auto us = left <= SteadyClock::duration::zero() ? 0 : std::chrono::ceil<std::chrono::microseconds>(left).count();
    // Capped at 10^12 microseconds (10^6 seconds) so the seconds fit a long; 2,500,000
    // microseconds left gives tv_sec 2 and tv_usec 500000.
    if (us > 1'000'000'000'000) us = 1'000'000'000'000;
    tv.tv_sec = static_cast<long>(us / 1'000'000);
    tv.tv_usec = static_cast<long>(us % 1'000'000);
    wait = &tv;
  }
  const int rc = ::select(0, &sets.read, &sets.write, &sets.except, wait);
  // Callers read errno after -1, as BoundedWrite and ConnectFd do when WaitFd answers
  // WaitResult::Error.
  if (rc == SOCKET_ERROR) {
    errno = LastSocketErrno();
    return -1;
  }
  return rc;
}

SocketSets Sets(int fd, short events, int wakeFd) {
  SocketSets s;
  FD_ZERO(&s.read);
  FD_ZERO(&s.write);
  FD_ZERO(&s.except);
  const SOCKET sock = static_cast<SOCKET>(fd);
  if (events & POLLIN) FD_SET(sock, &s.read);
  if (events & POLLOUT) FD_SET(sock, &s.write);
  // The socket always sits in the exception set, where select reports a refused connect; WaitFd
  // turns that into POLLERR even when `events` did not ask for it.
  FD_SET(sock, &s.except);
  if (wakeFd >= 0) FD_SET(static_cast<SOCKET>(wakeFd), &s.read);
  return s;
}

}  // namespace

WaitResult WaitFd(int fd, short events, int wakeFd, SteadyClock::time_point deadline, short* revents) {
  // A return with nothing of interest, such as a time-out the clock shows as not quite past the
  // deadline, goes round again with fresh sets.
  for (;;) {
    SocketSets s = Sets(fd, events, wakeFd);
    const int rc = SelectUntil(s, deadline);
    if (rc < 0) return WaitResult::Error;
    const SOCKET sock = static_cast<SOCKET>(fd);
    short got = 0;
    if (FD_ISSET(sock, &s.read)) got |= events & POLLIN;
    if (FD_ISSET(sock, &s.write)) got |= POLLOUT;
    if (FD_ISSET(sock, &s.except)) got |= POLLERR;
    if (revents) *revents = got;
    // The wake socket takes precedence over the socket's own readiness, though `revents` has
    // already been filled.
    if (wakeFd >= 0 && FD_ISSET(static_cast<SOCKET>(wakeFd), &s.read)) return WaitResult::Woken;
    if (got) return WaitResult::Ready;
    if (deadline != kNoDeadline && SteadyClock::now() >= deadline) return WaitResult::Timeout;
  }
}

// The wake socket is waited on as the main socket, so any readiness of it, the exception set
// included, comes back as Woken.
WaitResult WaitWake(int wakeFd, SteadyClock::time_point deadline) {
  const WaitResult w = WaitFd(wakeFd, POLLIN, -1, deadline);
  return w == WaitResult::Ready ? WaitResult::Woken : w;
}

WriteOutcome BoundedWrite(int fd, std::string_view data, std::chrono::milliseconds bound) {
  WriteOutcome out;
  const auto deadline = DeadlineAfter(bound);
  bool first = true;
  const SOCKET sock = static_cast<SOCKET>(fd);
  while (out.written < data.size()) {
    const std::size_t left = data.size() - out.written;
    // Each send is capped at 0x40000000 bytes so the length fits send's int argument.
    const int n = ::send(sock, data.data() + out.written, static_cast<int>(left > 0x40000000 ? 0x40000000 : left), 0);
    if (n > 0) {
      out.written += static_cast<std::size_t>(n);
      first = false;
      continue;
    }
    const int err = LastSocketErrno();
    if (err != EAGAIN) {
      out.error = err;
      // True only when the very first send fails, before any byte went out and before any wait.
      out.failedAtOnce = first;
      return out;
    }
    short revents = 0;
    // Every wait shares one deadline, so `bound` limits the whole write rather than each stall.
    const WaitResult w = WaitFd(fd, POLLOUT, -1, deadline, &revents);
    if (w == WaitResult::Timeout) {
      out.error = ETIMEDOUT;
      return out;
    }
    if (w == WaitResult::Error) {
      out.error = errno;
      return out;
    }
    // After a wait, a later failure no longer counts as at once, even with nothing written yet.
    first = false;
  }
  return out;
}

int ConnectFd(int fd, const sockaddr* address, std::size_t length, int wakeFd, SteadyClock::time_point deadline) {
  const SOCKET sock = static_cast<SOCKET>(fd);
  if (::connect(sock, address, static_cast<int>(length)) == 0) return 0;
  const int err = LastSocketErrno();
  // Only a failure other than a connection still in progress returns here at once.
  if (err != EAGAIN && err != EINPROGRESS) return err;
  short revents = 0;
  const WaitResult w = WaitFd(fd, POLLOUT, wakeFd, deadline, &revents);
  if (w == WaitResult::Timeout) return ETIMEDOUT;
  // A readable wake socket abandons the attempt as ECANCELED.
  if (w == WaitResult::Woken) return ECANCELED;
  if (w == WaitResult::Error) return errno;
  int soError = 0;
  int len = sizeof soError;
  if (::getsockopt(sock, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &len) != 0) return LastSocketErrno();
  if (soError) return ErrnoFromSocketError(soError);
  // A zero SO_ERROR with the exception set flagged still means a refused connect.
  return (revents & POLLERR) ? ECONNREFUSED : 0;
}

}  // namespace kx
