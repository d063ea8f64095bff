/*
 * Gives the POSIX side of the TCP client calls. ConnectStream resolves a numeric address, opens a
 * non-blocking, close-on-exec TCP socket with keep-alive, and hands it to ConnectFd, moving it
 * into `out` only on success. Send and receive retry on signals, and waits go through WaitFd with
 * the cancel descriptor.
 */
#include "StreamSocket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "Interrupted.h"
#include "LineSocket.h"

namespace kx {

namespace {

void KeepAlive(int fd) {
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepIdle, sizeof kKeepIdle);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepInterval, sizeof kKeepInterval);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepCount, sizeof kKeepCount);
  // Polls that stay unacknowledged this long break the connection too.
  const unsigned userTimeout = (kKeepIdle + kKeepInterval * kKeepCount) * 1000u;
  ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout);
}

}  // namespace

int ConnectStream(const std::string& address, uint16_t port, int cancelFd, SteadyClock::time_point deadline,
                  UniqueFd& out) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  // AI_NUMERICHOST forbids a name lookup, so a host name fails as EINVAL; only the first result is
  // tried.
  if (::getaddrinfo(address.c_str(), service.c_str(), &hints, &found) != 0 || !found) return EINVAL;
  // Frees the result list on every return below.
  struct Release {
    addrinfo* p;
    ~Release() { ::freeaddrinfo(p); }
  } release{found};

  UniqueFd fd(::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP));
  if (!fd) return errno;
  KeepAlive(fd.get());
  // On failure fd closes as it leaves scope, and `out` is untouched.
  if (const int err = ConnectFd(fd.get(), found->ai_addr, found->ai_addrlen, cancelFd, deadline)) return err;
  out = std::move(fd);
  return 0;
}

long SendSome(int fd, std::string_view data) {
  // MSG_NOSIGNAL turns a closed peer into EPIPE instead of SIGPIPE.
  return RetryOnSignal([&] { return ::send(fd, data.data(), data.size(), MSG_NOSIGNAL); });
}

long ReceiveSome(int fd, char* buffer, std::size_t size) {
  return RetryOnSignal([&] { return ::recv(fd, buffer, size, 0); });
}

WaitResult WaitReadable(int fd, int cancelFd, SteadyClock::time_point deadline) {
  return WaitFd(fd, POLLIN, cancelFd, deadline);
}

WaitResult WaitWritable(int fd, int cancelFd, SteadyClock::time_point deadline) {
  return WaitFd(fd, POLLOUT, cancelFd, deadline);
}

}  // namespace kx
