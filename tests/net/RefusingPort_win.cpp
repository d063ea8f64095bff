/*
 * The Windows form of the same refusing port. It starts Winsock, binds a stream socket to a
 * loopback port the system picks without listening on it, and reads the chosen port back. The
 * destructor closes the socket and balances WSAStartup with WSACleanup.
 */
#include <winsock2.h>

#include <stdexcept>

#include "RefusingPort.h"

namespace kx::test {

RefusingPort::RefusingPort() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("no Winsock");
  // The socket is stored before the validity check, so socket_ holds INVALID_SOCKET when creation
  // fails.
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
  socket_ = static_cast<intptr_t>(s);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof addr;
  if (s == INVALID_SOCKET || ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("cannot bind a port on 127.0.0.1");
  port_ = ntohs(addr.sin_port);
}

RefusingPort::~RefusingPort() {
  closesocket(static_cast<SOCKET>(socket_));
  WSACleanup();
}

}  // namespace kx::test
