/*
 * Supplies, over Winsock, the same functions as on POSIX: the waits, accepts and reads of Serve,
 * StalledListener's setup, StreamPeer's accept and receive, and the keep-alive query. SOCKET
 * values are held as int in UniqueFd, with INVALID_SOCKET mapped to -1.
 */
#include "ExchangeStandIn.h"

#include <winsock2.h>

#include <cerrno>
#include <stdexcept>

#include "FdWait.h"
#include "WinSocket.h"
#include "LocalSocket.h"
#include "StandInSockets.h"

namespace kx::test {

namespace {

// Generous: the machine running the tests may be busy.
constexpr std::chrono::milliseconds kFillWait{30000};

}  // namespace

// Winsock's select ignores its first argument. The client is added only when there is one, so
// ready.client is false without a client. The wait has no timeout.
bool WaitStandIn(int wakeFd, int listenFd, int clientFd, StandInReady& ready) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(static_cast<SOCKET>(wakeFd), &readable);
  FD_SET(static_cast<SOCKET>(listenFd), &readable);
  if (clientFd >= 0) FD_SET(static_cast<SOCKET>(clientFd), &readable);
  if (::select(0, &readable, nullptr, nullptr, nullptr) == SOCKET_ERROR) return false;
  ready = {FD_ISSET(static_cast<SOCKET>(wakeFd), &readable) != 0,
           FD_ISSET(static_cast<SOCKET>(listenFd), &readable) != 0,
           clientFd >= 0 && FD_ISSET(static_cast<SOCKET>(clientFd), &readable) != 0};
  return true;
}

// Maps INVALID_SOCKET to -1, so the UniqueFd tests false, which Serve checks.
UniqueFd AcceptStandIn(int listenFd) {
  const SOCKET s = ::accept(static_cast<SOCKET>(listenFd), nullptr, nullptr);
  return UniqueFd(s == INVALID_SOCKET ? -1 : static_cast<int>(s));
}

// Called only when readable, so a recv does not block.
long ReceiveStandIn(int fd, char* buffer, std::size_t size) {
  // Both 0 (the peer closed) and SOCKET_ERROR become -1, so Serve closes the client. Unlike on
  // POSIX, this never returns 0.
  const int n = ::recv(static_cast<SOCKET>(fd), buffer, static_cast<int>(size), 0);
  return n > 0 ? n : -1;
}

// As on POSIX, the constructor throws unless the filler connects within kFillWait.
StalledListener::StalledListener() : listenFd_(ListenLocal(0, port_, 0)) {
  // One connection fills the queue of a listener that never accepts; the
  // kernel then drops further connection requests unanswered.
  const SOCKET filler = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  fillerFd_.reset(filler == INVALID_SOCKET ? -1 : static_cast<int>(filler));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port_);
  if (!fillerFd_ ||
      ConnectFd(fillerFd_.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr, -1, DeadlineAfter(kFillWait)) != 0)
    throw std::runtime_error("cannot fill the listener's queue");
}

void StreamPeer::Accept() {
  const SOCKET s = ::accept(static_cast<SOCKET>(listen_.get()), nullptr, nullptr);
  conn_.reset(s == INVALID_SOCKET ? -1 : static_cast<int>(s));
}

// count is cast to int for recv. A negative or zero result gives an empty string.
std::string StreamPeer::Receive(std::size_t count) {
  std::string got(count, '\0');
  const int n = ::recv(static_cast<SOCKET>(conn_.get()), got.data(), static_cast<int>(count), MSG_WAITALL);
  got.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return got;
}

// The keep-alive times cannot be read back on Windows.
bool KeepAliveOn(int fd, int& idleSeconds) {
  // Only SO_KEEPALIVE is queried, so idleSeconds is always -1 here.
  BOOL on = FALSE;
  int len = sizeof on;
  idleSeconds = -1;
  if (::getsockopt(static_cast<SOCKET>(fd), SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<char*>(&on), &len) != 0)
    return false;
  return on != FALSE;
}

}  // namespace kx::test
