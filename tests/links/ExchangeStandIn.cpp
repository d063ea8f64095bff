// The exchange stand-in's protocol and bookkeeping, the same on every
// system; StandInSockets has what differs.
#include "ExchangeStandIn.h"

#include <stdexcept>

#include "LocalSocket.h"
#include "StandInSockets.h"

namespace kx::test {

namespace {

// The client must first send these bytes, then its password, then CR LF.
constexpr std::string_view kLoginWord = "SMDR\r\n";

}  // namespace

// thread_ is started last, so Serve never runs before the other members exist. The constructor
// throws if the wake descriptor is missing, before any thread starts.
ExchangeStandIn::ExchangeStandIn(std::string password)
    : password_(std::move(password)),
      listenFd_(ListenLocal(0, port_, 8)) {
  if (!wake_.valid()) throw std::runtime_error("no wake-up descriptor");
  thread_ = std::thread([this] { Serve(); });
}

// stopping_ is set under the lock before the signal. That way, once woken, Serve takes the lock,
// sees the flag, closes the client and returns, and join can finish.
ExchangeStandIn::~ExchangeStandIn() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.Signal();
  thread_.join();
}

// This takes the lock because OnData, on the server thread, reads answer_.
void ExchangeStandIn::SetLoginAnswer(std::string answer) {
  std::lock_guard lock(mutex_);
  answer_ = std::move(answer);
}

// Resets the login state and the poll count, but keeps rxSinceAccept_ and the received_ entry; the
// next accept replaces those. The notify lets WaitForNoClient and the other waiters check again.
void ExchangeStandIn::CloseClient() {
  clientFd_.reset();
  loggedIn_ = false;
  polls_ = 0;
  changed_.notify_all();
}

// Before login, only the bytes that have arrived are compared with the login word, so "SMX" is
// refused at its third byte. A full login "SMDR\r\nsecret\r\n" gives end 12, the password "secret"
// (6 bytes from offset 6) and loginEnd_ 14.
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
  // The count is rebuilt from loginEnd_ over everything received since the accept. A CR LF split
  // across two reads therefore counts once it is complete, and polls that arrive in the same read
  // as the login count too.
  int polls = 0;
  for (std::size_t at = rxSinceAccept_.find("\r\n", loginEnd_); at != std::string::npos;
       at = rxSinceAccept_.find("\r\n", at + 2))
    ++polls;
  polls_ = polls;
}

// The client descriptor is read under the lock, but the wait runs without it, so tests can call in
// meanwhile. After the wait the lock is taken again before acting. The loop ends if the wait
// itself fails.
void ExchangeStandIn::Serve() {
  for (;;) {
    int client = -1;
    {
      std::lock_guard lock(mutex_);
      client = clientFd_.get();
    }
    StandInReady ready;
    if (!WaitStandIn(wake_.fd(), listenFd_.get(), client, ready)) return;
    std::lock_guard lock(mutex_);
    // Draining keeps the wake descriptor from staying readable and waking the loop again and
    // again.
    if (ready.wake) wake_.Drain();
    if (stopping_) {
      CloseClient();
      return;
    }
    // Clearing the flag, followed by the notify in CloseClient, is what lets Drop's wait return.
    if (dropRequested_) {
      dropRequested_ = false;
      CloseClient();
      continue;  // what the dropped client sent meanwhile no longer counts
    }
    // The new client replaces the old one, and it gets a fresh receive buffer and received_ entry,
    // so Received(-1) now refers to it. If the accept fails, the loop goes on to the client read
    // below.
    if (ready.listen) {
      UniqueFd accepted = AcceptStandIn(listenFd_.get());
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
    // The client may have changed since the wait: only the one waited on.
    if (ready.client && clientFd_ && clientFd_.get() == client) {
      char buf[4096];
      // A positive n is data. A negative n closes the client. Zero leaves the connection as it is.
      const long n = ReceiveStandIn(clientFd_.get(), buf, sizeof buf);
      if (n > 0)
        OnData(buf, static_cast<std::size_t>(n));
      else if (n < 0)
        CloseClient();
      // Notified after every read, so WaitFor predicates see updated counters.
      changed_.notify_all();
    }
  }
}

// wait_for checks pred under the mutex before each sleep and after each wake-up. It returns pred's
// value when the timeout runs out.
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

// Connections are numbered from 0 in the order they were accepted. Any negative number gives the
// latest, and an index out of range gives empty text.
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
  // It also needs a current login, because a closed or new connection has polls_ reset to 0.
  return WaitFor([&] { return loggedIn_ && polls_ >= count; }, timeout);
}
bool ExchangeStandIn::WaitForRefused(int count, std::chrono::milliseconds timeout) const {
  return WaitFor([&] { return refused_ >= count; }, timeout);
}
bool ExchangeStandIn::WaitForNoClient(std::chrono::milliseconds timeout) const {
  return WaitFor([&] { return !clientFd_.valid(); }, timeout);
}

bool ExchangeStandIn::SendLine(std::string_view line) { return SendRaw(std::string(line) + "\r\n"); }

// Holding the lock keeps Serve from closing or replacing the client during the send.
bool ExchangeStandIn::SendRaw(std::string_view bytes) {
  std::lock_guard lock(mutex_);
  return loggedIn_ && SendAll(clientFd_.get(), bytes);
}

// Serve does the closing. Drop sets the flag, wakes Serve and blocks until the flag is cleared.
// The condition wait releases mutex_ meanwhile, so Serve can take it.
void ExchangeStandIn::Drop() {
  std::unique_lock lock(mutex_);
  if (!clientFd_) return;
  dropRequested_ = true;
  wake_.Signal();
  changed_.wait(lock, [&] { return !dropRequested_; });
}

StalledListener::~StalledListener() = default;

// Asks for a free port by listening on port 0 and returns the number it got.
uint16_t ClosedPort() {
  uint16_t port = 0;
  UniqueFd fd = ListenLocal(0, port, 1);
  return port;  // closed again as `fd` goes
}

// Listens from construction on; Accept must run before Send or Receive have a connection to use.
StreamPeer::StreamPeer() : listen_(ListenLocal(0, port_, 1)) {}

bool StreamPeer::Send(std::string_view bytes) { return SendAll(conn_.get(), bytes); }

}  // namespace kx::test
