/*
 * Supplies, over POSIX sockets, the wait, accept and non-blocking receive that ExchangeStandIn's
 * Serve loop calls. It also holds the setup of StalledListener, StreamPeer's accept and blocking
 * receive, and the keep-alive query. poll and recv are retried through RetryOnSignal when a signal
 * interrupts them.
 */
#include "ExchangeStandIn.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "FdWait.h"
#include "Interrupted.h"
#include "LocalSocket.h"
#include "StandInSockets.h"

namespace kx::test {

namespace {

// Generous: the machine running the tests may be busy.
constexpr std::chrono::milliseconds kFillWait{30000};

}  // namespace

// poll skips a negative descriptor, so with no client (-1) only wake and listen are watched. The
// wait has no timeout. Wake and client count as ready on any event, hang-up and error included, so
// a closed client still reaches ReceiveStandIn.
bool WaitStandIn(int wakeFd, int listenFd, int clientFd, StandInReady& ready) {
  pollfd fds[3] = {{wakeFd, POLLIN, 0}, {listenFd, POLLIN, 0}, {clientFd, POLLIN, 0}};
  if (RetryOnSignal([&] { return ::poll(fds, 3, -1); }) < 0) return false;
  ready = {fds[0].revents != 0, (fds[1].revents & POLLIN) != 0, fds[2].revents != 0};
  return true;
}

UniqueFd AcceptStandIn(int listenFd) { return UniqueFd(::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC)); }

// EAGAIN means nothing to read yet and gives 0. recv returning 0 (the peer closed) or failing
// gives -1, so Serve closes the client.
long ReceiveStandIn(int fd, char* buffer, std::size_t size) {
  const ssize_t n = RetryOnSignal([&] { return ::recv(fd, buffer, size, MSG_DONTWAIT); });
  if (n > 0) return n;
  return n < 0 && errno == EAGAIN ? 0 : -1;
}

// The filler's connect must complete within kFillWait; otherwise the constructor throws.
StalledListener::StalledListener() : listenFd_(ListenLocal(0, port_, 0)) {
  // One connection fills the queue of a listener that never accepts; the
  // kernel then drops further connection requests unanswered.
  fillerFd_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port_);
  if (!fillerFd_ ||
      ConnectFd(fillerFd_.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr, -1, DeadlineAfter(kFillWait)) != 0)
    throw std::runtime_error("cannot fill the listener's queue");
}

void StreamPeer::Accept() { conn_.reset(::accept(listen_.get(), nullptr, nullptr)); }

// MSG_WAITALL blocks until count bytes, end or error. An error or end with no data gives an empty
// string.
std::string StreamPeer::Receive(std::size_t count) {
  std::string got(count, '\0');
  const ssize_t n = ::recv(conn_.get(), got.data(), count, MSG_WAITALL);
  got.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return got;
}

bool KeepAliveOn(int fd, int& idleSeconds) {
  int on = 0;
  socklen_t len = sizeof on;
  idleSeconds = -1;
  if (::getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, &len) != 0) return false;
  len = sizeof idleSeconds;
  // If the idle time cannot be read, idleSeconds stays -1 while the result still reports
  // keep-alive.
  if (::getsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, &len) != 0) idleSeconds = -1;
  return on != 0;
}

}  // namespace kx::test
