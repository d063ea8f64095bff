/*
 * Winsock versions of the loopback listener and the all-bytes writer. The SOCKET handle is carried
 * in the int-based UniqueFd. Failures are thrown as std::system_error with the number that
 * LastSocketErrno gives.
 */
#include "LocalSocket.h"

#include <winsock2.h>

#include <system_error>

#include "WinSocket.h"

namespace kx {

UniqueFd ListenLocal(uint16_t port, uint16_t& bound, int backlog) {
  // Sockets are started before any socket call, and a nonzero result is thrown as the startup
  // error.
  if (const int err = StartSockets()) throw std::system_error(err, std::generic_category(), "WSAStartup");
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) throw std::system_error(LastSocketErrno(), std::generic_category(), "socket");
  // The handle is placed in the UniqueFd right away, before any of the throws below.
  UniqueFd fd(static_cast<int>(s));
  ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  // The port is this socket's alone (Windows lets SO_REUSEADDR steal it).
  const BOOL on = TRUE;
  ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    throw std::system_error(LastSocketErrno(), std::generic_category(), "bind 127.0.0.1:" + std::to_string(port));
  if (::listen(s, backlog) != 0) throw std::system_error(LastSocketErrno(), std::generic_category(), "listen");
  // Winsock's getsockname takes an int length. With port 0 it reads back the port the system
  // chose.
  int len = sizeof addr;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  bound = ntohs(addr.sin_port);
  return fd;
}

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // send takes an int count, so large buffers go out in pieces of at most 2^30 bytes; 3 GiB, for
    // example, takes at least three calls.
    const int chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<int>(bytes.size());
    const int n = ::send(static_cast<SOCKET>(fd), bytes.data(), chunk, 0);
    // Winsock raises no signal for a closed peer, so no flag is needed and the send simply fails.
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace kx
