#include "ExchangeStandIn.h"

#include <winsock2.h>

#include <cerrno>
#include <stdexcept>

#include "FdWait.h"
#include "WinSocket.h"
#include "LocalSocket.h"

namespace kx::test {

namespace {

constexpr std::string_view kLoginWord = "SMDR\r\n";
// Generous: the machine running the tests may be busy.
constexpr std::chrono::milliseconds kFillWait{30000};

}  // namespace

ExchangeStandIn::ExchangeStandIn(std::string password)
    : password_(std::move(password)),
      listenFd_(ListenLocal(0, port_, 8)) {
  if (!wake_.valid()) throw std::runtime_error("no wake-up descriptor");
  thread_ = std::thread([this] { Serve(); });
}

ExchangeStandIn::~ExchangeStandIn() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.Signal();
  thread_.join();
}

void ExchangeStandIn::SetLoginAnswer(std::string answer) {
  std::lock_guard lock(mutex_);
  answer_ = std::move(answer);
}

void ExchangeStandIn::CloseClient() {
  clientFd_.reset();
  loggedIn_ = false;
  polls_ = 0;
  changed_.notify_all();
}

void ExchangeStandIn::OnData(const char* data, std::size_t size) {
  rxSinceAccept_.append(data, size);
  received_.back().append(data, size);
  if (!loggedIn_) {
    const std::size_t have = std::min(rxSinceAccept_.size(), kLoginWord.size());
    if (rxSinceAccept_.compare(0, have, kLoginWord.substr(0, have)) != 0) {
      ++refused_;
      CloseClient();
      return;
    }
    const std::size_t end = rxSinceAccept_.find("\r\n", kLoginWord.size());
    if (end == std::string::npos) return;
    if (rxSinceAccept_.substr(kLoginWord.size(), end - kLoginWord.size()) != password_) {
      ++refused_;
      CloseClient();
      return;
    }
    loggedIn_ = true;
    ++logins_;
    loginEnd_ = end + 2;
    if (!answer_.empty()) SendAll(clientFd_.get(), answer_);
  }
  int polls = 0;
  for (std::size_t at = rxSinceAccept_.find("\r\n", loginEnd_); at != std::string::npos;
       at = rxSinceAccept_.find("\r\n", at + 2))
    ++polls;
  polls_ = polls;
}

void ExchangeStandIn::Serve() {
  for (;;) {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(static_cast<SOCKET>(wake_.fd()), &ready);
    FD_SET(static_cast<SOCKET>(listenFd_.get()), &ready);
    int client = -1;
    {
      std::lock_guard lock(mutex_);
      client = clientFd_.get();
    }
    if (client >= 0) FD_SET(static_cast<SOCKET>(client), &ready);
    if (::select(0, &ready, nullptr, nullptr, nullptr) == SOCKET_ERROR) return;
    struct {
      bool revents;
    } fds[3] = {{FD_ISSET(static_cast<SOCKET>(wake_.fd()), &ready) != 0},
                {FD_ISSET(static_cast<SOCKET>(listenFd_.get()), &ready) != 0},
                {client >= 0 && FD_ISSET(static_cast<SOCKET>(client), &ready) != 0}};
    std::lock_guard lock(mutex_);
    if (fds[0].revents) wake_.Drain();
    if (stopping_) {
      CloseClient();
      return;
    }
    if (dropRequested_) {
      dropRequested_ = false;
      CloseClient();
      continue;  // what the dropped client sent meanwhile no longer counts
    }
    if (fds[1].revents) {
      const SOCKET s = ::accept(static_cast<SOCKET>(listenFd_.get()), nullptr, nullptr);
      UniqueFd accepted(s == INVALID_SOCKET ? -1 : static_cast<int>(s));
      if (accepted) {
        CloseClient();
        clientFd_ = std::move(accepted);
        rxSinceAccept_.clear();
        received_.emplace_back();
        ++connections_;
        changed_.notify_all();
        continue;
      }
    }
    if (fds[2].revents && clientFd_ && clientFd_.get() == client) {
      char buf[4096];
      // Readable: a recv does not block.
      const int n = ::recv(static_cast<SOCKET>(clientFd_.get()), buf, sizeof buf, 0);
      if (n > 0)
        OnData(buf, static_cast<std::size_t>(n));
      else
        CloseClient();
      changed_.notify_all();
    }
  }
}

template <class Pred>
bool ExchangeStandIn::WaitFor(Pred pred, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, pred);
}

int ExchangeStandIn::Connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}
int ExchangeStandIn::Logins() const {
  std::lock_guard lock(mutex_);
  return logins_;
}
int ExchangeStandIn::RefusedLogins() const {
  std::lock_guard lock(mutex_);
  return refused_;
}
int ExchangeStandIn::Polls() const {
  std::lock_guard lock(mutex_);
  return polls_;
}
bool ExchangeStandIn::ClientConnected() const {
  std::lock_guard lock(mutex_);
  return clientFd_.valid();
}

std::string ExchangeStandIn::Received(int connection) const {
  std::lock_guard lock(mutex_);
  if (received_.empty()) return {};
  if (connection < 0) return received_.back();
  return static_cast<std::size_t>(connection) < received_.size() ? received_[connection] : std::string();
}

bool ExchangeStandIn::WaitForLogins(int count, std::chrono::milliseconds timeout) const {
  return WaitFor([&] { return logins_ >= count; }, timeout);
}
bool ExchangeStandIn::WaitForPolls(int count, std::chrono::milliseconds timeout) const {
  return WaitFor([&] { return loggedIn_ && polls_ >= count; }, timeout);
}
bool ExchangeStandIn::WaitForRefused(int count, std::chrono::milliseconds timeout) const {
  return WaitFor([&] { return refused_ >= count; }, timeout);
}
bool ExchangeStandIn::WaitForNoClient(std::chrono::milliseconds timeout) const {
  return WaitFor([&] { return !clientFd_.valid(); }, timeout);
}

bool ExchangeStandIn::SendLine(std::string_view line) { return SendRaw(std::string(line) + "\r\n"); }

bool ExchangeStandIn::SendRaw(std::string_view bytes) {
  std::lock_guard lock(mutex_);
  return loggedIn_ && SendAll(clientFd_.get(), bytes);
}

void ExchangeStandIn::Drop() {
  std::unique_lock lock(mutex_);
  if (!clientFd_) return;
  dropRequested_ = true;
  wake_.Signal();
  changed_.wait(lock, [&] { return !dropRequested_; });
}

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

StalledListener::~StalledListener() = default;

uint16_t ClosedPort() {
  uint16_t port = 0;
  UniqueFd fd = ListenLocal(0, port, 1);
  return port;  // closed again as `fd` goes
}

StreamPeer::StreamPeer() : listen_(ListenLocal(0, port_, 1)) {}

void StreamPeer::Accept() {
  const SOCKET s = ::accept(static_cast<SOCKET>(listen_.get()), nullptr, nullptr);
  conn_.reset(s == INVALID_SOCKET ? -1 : static_cast<int>(s));
}

bool StreamPeer::Send(std::string_view bytes) { return SendAll(conn_.get(), bytes); }

std::string StreamPeer::Receive(std::size_t count) {
  std::string got(count, '\0');
  const int n = ::recv(static_cast<SOCKET>(conn_.get()), got.data(), static_cast<int>(count), MSG_WAITALL);
  got.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return got;
}

// The keep-alive times cannot be read back on Windows.
bool KeepAliveOn(int fd, int& idleSeconds) {
  BOOL on = FALSE;
  int len = sizeof on;
  idleSeconds = -1;
  if (::getsockopt(static_cast<SOCKET>(fd), SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<char*>(&on), &len) != 0)
    return false;
  return on != FALSE;
}

}  // namespace kx::test
