#include "WakeFd.h"

#include <winsock2.h>

#include <cerrno>

#include "WinSocket.h"

namespace kx {

// A UDP socket on the loopback that sends to itself: a datagram waiting in
// it makes it readable for every socket wait, as the eventfd does on Linux.
WakeFd::WakeFd() {
  if ((error_ = StartSockets())) return;
  const SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) {
    error_ = LastSocketErrno();
    return;
  }
  UniqueFd fd(static_cast<int>(s));
  ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof addr;
  u_long nonBlocking = 1;
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
      ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
    error_ = LastSocketErrno();
    return;
  }
  fd_ = std::move(fd);
}

bool WakeFd::Signal() {
  const char one = 1;
  if (::send(static_cast<SOCKET>(fd_.get()), &one, 1, 0) == 1) return true;
  // No room: datagrams wait already, so it is readable.
  const int err = ::WSAGetLastError();
  if (err == WSAEWOULDBLOCK || err == WSAENOBUFS) return true;
  errno = ErrnoFromSocketError(err);
  return false;
}

void WakeFd::Drain() {
  char buf[64];
  while (::recv(static_cast<SOCKET>(fd_.get()), buf, sizeof buf, 0) >= 0) {
  }
}

}  // namespace kx
