#include "LineSocket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "FdWait.h"
#include "Interrupted.h"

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

// End of the first line in `text` (one past its line end), or npos. A CR
// closes a line; an LF right after it belongs to the same line end.
std::size_t LineEnd(const std::string& text) {
  const std::size_t at = text.find_first_of("\r\n");
  if (at == std::string::npos) return at;
  if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') return at + 2;
  return at + 1;
}

}  // namespace

void LineSocket::Broke(int err) {
  broken_ = true;
  error_ = err;
}

bool LineSocket::Connect(const std::string& address, uint16_t port) {
  Close();
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (::getaddrinfo(address.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
    Broke(EINVAL);
    return false;
  }
  struct Release {
    addrinfo* p;
    ~Release() { ::freeaddrinfo(p); }
  } release{found};

  UniqueFd fd(::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP));
  if (!fd) {
    Broke(errno);
    return false;
  }
  KeepAlive(fd.get());
  if (const int err = ConnectFd(fd.get(), found->ai_addr, found->ai_addrlen, cancelFd_, DeadlineAfter(timeout_))) {
    cancelled_ = err == ECANCELED;
    Broke(err);
    return false;
  }
  fd_ = std::move(fd);
  broken_ = false;
  error_ = 0;
  return true;
}

std::size_t LineSocket::SendLine(std::string_view text) {
  if (!Alive()) return 0;
  const auto deadline = DeadlineAfter(timeout_);
  std::size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = RetryOnSignal([&] { return ::send(fd_.get(), text.data() + sent, text.size() - sent, MSG_NOSIGNAL); });
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN) {
      Broke(errno);
      break;
    }
    const WaitResult w = WaitFd(fd_.get(), POLLOUT, cancelFd_, deadline);
    if (w == WaitResult::Woken) {
      cancelled_ = true;
      break;
    }
    if (w == WaitResult::Timeout) break;  // the peer reads too slowly; not broken yet
    if (w == WaitResult::Error) {
      Broke(errno);
      break;
    }
  }
  return sent;
}

std::string LineSocket::GetLine() {
  const auto deadline = DeadlineAfter(timeout_);
  for (;;) {
    const std::size_t end = LineEnd(pending_);
    // A CR at the very end may still be followed by its LF: take it along
    // if it is already on its way, but do not wait for it.
    if (end != std::string::npos && !(end == pending_.size() && pending_.back() == '\r' && Alive())) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end);
      return line;
    }
    if (!Alive() || (end == std::string::npos && pending_.size() >= kMaxUnfinishedLine)) break;
    char buf[4096];
    const ssize_t n = RetryOnSignal([&] { return ::recv(fd_.get(), buf, sizeof buf, 0); });
    if (n > 0) {
      pending_.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) {
      Broke(EPIPE);
      break;
    }
    if (errno != EAGAIN) {
      Broke(errno);
      break;
    }
    if (end != std::string::npos) break;  // a line ending in CR, with nothing behind it yet
    const WaitResult w = WaitFd(fd_.get(), POLLIN, cancelFd_, deadline);
    if (w == WaitResult::Woken) {
      cancelled_ = true;
      return {};
    }
    if (w == WaitResult::Timeout) {
      if (end == std::string::npos) return {};  // its end is still to come
      break;
    }
    if (w == WaitResult::Error) {
      Broke(errno);
      break;
    }
  }
  const std::size_t end = LineEnd(pending_);
  const std::size_t take = end == std::string::npos ? pending_.size() : end;
  std::string line = pending_.substr(0, take);
  pending_.erase(0, take);
  return line;
}

void LineSocket::Close() {
  fd_.reset();
  pending_.clear();
  broken_ = false;
  cancelled_ = false;
}

}  // namespace kx
