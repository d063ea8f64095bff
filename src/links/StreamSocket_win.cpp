/*
 * Gives the Winsock side of the same calls, with socket errors turned into errno numbers by
 * LastSocketErrno. Winsock is started before the lookup. The socket is made non-inheritable and
 * non-blocking after creation, and each send or receive is capped to an int-sized chunk. Waits
 * share WaitFd with the POSIX side.
 */
#include "StreamSocket.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <mstcpip.h>

#include <cerrno>

#include "LineSocket.h"
#include "WinSocket.h"

namespace kx {

namespace {

// send and recv take an int length, so a transfer moves at most 0x40000000 bytes per call.
constexpr int kChunk = 0x40000000;

void KeepAlive(SOCKET s) {
  const BOOL on = TRUE;
  ::setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&on), sizeof on);
  // The system sends its own number of probes (ten) at this interval.
  tcp_keepalive values{1, kKeepIdle * 1000u, kKeepInterval * 1000u};
  // WSAIoctl requires this out value; the call's result, like the setsockopt above, is ignored.
  DWORD returned = 0;
  ::WSAIoctl(s, SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned, nullptr, nullptr);
}

// A 3 GiB buffer moves 1 GiB in this call, and the caller goes on with the partial count.
int Chunk(std::size_t size) { return size > kChunk ? kChunk : static_cast<int>(size); }

}  // namespace

int ConnectStream(const std::string& address, uint16_t port, int cancelFd, SteadyClock::time_point deadline,
                  UniqueFd& out) {
  // Winsock must be started before getaddrinfo; its error is returned as is.
  if (const int err = StartSockets()) return err;
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (::getaddrinfo(address.c_str(), service.c_str(), &hints, &found) != 0 || !found) return EINVAL;
  struct Release {
    addrinfo* p;
    ~Release() { ::freeaddrinfo(p); }
  } release{found};

  const SOCKET s = ::socket(found->ai_family, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return LastSocketErrno();
  // The socket is wrapped at once so that every later failure closes it.
  UniqueFd fd(static_cast<int>(s));
  // Not handed down to programs this process starts.
  ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  u_long nonBlocking = 1;
  if (::ioctlsocket(s, FIONBIO, &nonBlocking) != 0) return LastSocketErrno();
  KeepAlive(s);
  if (const int err = ConnectFd(fd.get(), found->ai_addr, found->ai_addrlen, cancelFd, deadline)) return err;
  out = std::move(fd);
  return 0;
}

long SendSome(int fd, std::string_view data) {
  const int n = ::send(static_cast<SOCKET>(fd), data.data(), Chunk(data.size()), 0);
  if (n == SOCKET_ERROR) {
    // errno is set so that callers test the same numbers as on POSIX.
    errno = LastSocketErrno();
    return -1;
  }
  return n;
}

long ReceiveSome(int fd, char* buffer, std::size_t size) {
  const int n = ::recv(static_cast<SOCKET>(fd), buffer, Chunk(size), 0);
  if (n == SOCKET_ERROR) {
    errno = LastSocketErrno();
    return -1;
  }
  return n;
}

WaitResult WaitReadable(int fd, int cancelFd, SteadyClock::time_point deadline) {
  return WaitFd(fd, POLLIN, cancelFd, deadline);
}

WaitResult WaitWritable(int fd, int cancelFd, SteadyClock::time_point deadline) {
  return WaitFd(fd, POLLOUT, cancelFd, deadline);
}

}  // namespace kx
