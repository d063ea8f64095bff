/*
 * Serves the SMDR protocol from one background thread that polls a wake descriptor, the listening
 * socket and the current client. Other threads change state only through Offer and DropClient,
 * which set mutex-guarded fields and then signal wake_, or read it through the accessors. Each
 * received client line goes to OnLine, which steps through the login phases. After every loop
 * pass, AnswerPoll sends the oldest buffered line if a poll is owed. A line counts as delivered
 * when the next poll arrives on the same connection.
 */
#include "DemoExchange.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <utility>

#include "Interrupted.h"
#include "LocalSocket.h"

namespace kx::demo {

DemoExchange::DemoExchange(uint16_t port, std::string password)
    : password_(std::move(password)), listen_(ListenLocal(port, port_)) {
  // listen_ is built in the initializer list, so if ListenLocal throws, the thread is never
  // started.
  thread_ = std::thread([this] { Serve(); });
}

DemoExchange::~DemoExchange() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // stopping_ is set under the mutex before the wake, so Serve sees it on its next pass and
  // breaks.
  wake_.Signal();
  thread_.join();
}

void DemoExchange::Offer(std::string line) {
  {
    std::lock_guard lock(mutex_);
    // A full print buffer loses its oldest line, as the hardware would.
    if (buffer_.size() >= kMaxBuffered) buffer_.pop_front();
    buffer_.push_back(std::move(line));
  }
  wake_.Signal();
}

void DemoExchange::DropClient() {
  {
    std::lock_guard lock(mutex_);
    dropClient_ = true;
  }
  wake_.Signal();
}

std::size_t DemoExchange::Buffered() const {
  std::lock_guard lock(mutex_);
  return buffer_.size();
}

int DemoExchange::Logins() const {
  std::lock_guard lock(mutex_);
  return logins_;
}

int DemoExchange::RefusedLogins() const {
  std::lock_guard lock(mutex_);
  return refused_;
}

std::vector<std::string> DemoExchange::Sent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

std::vector<std::string> DemoExchange::Delivered() const {
  std::lock_guard lock(mutex_);
  return confirmed_;
}

bool DemoExchange::CaughtUp() const {
  std::lock_guard lock(mutex_);
  return phase_ == Phase::LoggedIn && pollOwed_ && buffer_.empty();
}

void DemoExchange::Serve() {
  for (;;) {
    pollfd fds[3] = {{wake_.fd(), POLLIN, 0}, {listen_.get(), POLLIN, 0}, {client_.get(), POLLIN, 0}};
    // The client is polled only while a connection exists, and the -1 timeout means the loop moves
    // only on a wake, a connection or client data.
    const int n = RetryOnSignal([&] { return ::poll(fds, client_ ? 3 : 2, -1); });
    if (n < 0) break;
    if (fds[0].revents) {
      wake_.Drain();
      bool drop;
      {
        std::lock_guard lock(mutex_);
        if (stopping_) break;
        // Reads and clears the request in one step, so one DropClient closes at most one
        // connection.
        drop = std::exchange(dropClient_, false);
      }
      if (drop && client_) {
        CloseClient();
        continue;
      }
    }
    if (fds[1].revents & POLLIN) Accept();
    if (client_ && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) Receive();
    // Runs on every pass, so a line that Offer adds while a poll is owed goes out right after
    // Offer's wake.
    AnswerPoll();
  }
  CloseClient();
}

void DemoExchange::Accept() {
  UniqueFd fd(::accept4(listen_.get(), nullptr, nullptr, SOCK_CLOEXEC));
  if (!fd) return;
  // A new connection replaces the old one, dropping its partial input and forgetting any
  // unconfirmed line.
  CloseClient();
  client_ = std::move(fd);
  std::lock_guard lock(mutex_);
  phase_ = Phase::Smdr;
}

void DemoExchange::CloseClient() {
  client_.reset();
  rx_.clear();
  std::lock_guard lock(mutex_);
  phase_ = Phase::None;
  pollOwed_ = false;
  unconfirmed_ = false;
}

void DemoExchange::Receive() {
  char buf[4096];
  const ssize_t n = RetryOnSignal([&] { return ::recv(client_.get(), buf, sizeof buf, 0); });
  if (n <= 0) {
    CloseClient();
    return;
  }
  rx_.append(buf, static_cast<std::size_t>(n));
  std::size_t end;
  while (client_ && (end = rx_.find('\n')) != std::string::npos) {
    std::string line = rx_.substr(0, end);
    rx_.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    OnLine(line);
  }
  if (rx_.size() > sizeof buf) CloseClient();  // no line end in sight: not our client
}

void DemoExchange::OnLine(const std::string& line) {
  std::unique_lock lock(mutex_);
  switch (phase_) {
    case Phase::Smdr:
      if (line != "SMDR") break;
      phase_ = Phase::Password;
      return;
    case Phase::Password:
      if (line != password_) break;
      // The answer goes first: a poll right behind the login finds us ready.
      lock.unlock();
      if (!SendAll(client_.get(), std::string(kLoginAnswer) + "\r\n")) {
        CloseClient();
        return;
      }
      lock.lock();
      phase_ = Phase::LoggedIn;
      ++logins_;
      return;
    case Phase::LoggedIn:
      if (unconfirmed_) {
        // sent_.back() is the line AnswerPoll sent last, because unconfirmed_ is set only right
        // after that line is pushed.
        confirmed_.push_back(sent_.back());
        unconfirmed_ = false;
      }
      pollOwed_ = true;
      return;
    case Phase::None:
      return;
  }
  // Reached through a break: a wrong first line or a wrong password counts as refused and closes
  // the connection.
  ++refused_;
  lock.unlock();
  SendAll(client_.get(), "ERROR: login refused\r\n");
  CloseClient();
}

void DemoExchange::AnswerPoll() {
  std::unique_lock lock(mutex_);
  if (!client_ || phase_ != Phase::LoggedIn || !pollOwed_ || buffer_.empty()) return;
  std::string line = std::move(buffer_.front());
  buffer_.pop_front();
  pollOwed_ = false;  // answered, though the line is still on its way
  lock.unlock();
  const bool sent = SendAll(client_.get(), line + "\r\n");
  lock.lock();
  if (!sent) {
    // Put back at the front so it stays the oldest and is the first line sent after the next
    // login.
    buffer_.push_front(std::move(line));  // it never left the exchange
    lock.unlock();
    CloseClient();
    return;
  }
  sent_.push_back(std::move(line));
  unconfirmed_ = true;
}

}  // namespace kx::demo
