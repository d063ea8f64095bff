/*
 * Binds a TCP socket to a port the system picks on the loopback address and never calls listen, so
 * connections to that port are refused for as long as the object holds the socket. The destructor
 * closes the socket and frees the port.
 */
#include "RefusingPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace kx::test {

// Binding with port 0 lets the system choose a free port, and getsockname then reads back which
// one it was.
RefusingPort::RefusingPort() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  const int fd = static_cast<int>(socket_);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("cannot bind a port on 127.0.0.1");
  port_ = ntohs(addr.sin_port);
}

RefusingPort::~RefusingPort() { ::close(static_cast<int>(socket_)); }

}  // namespace kx::test
