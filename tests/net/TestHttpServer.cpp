/*
 * Runs a one-thread HTTP test server on loopback. The constructor binds and listens, then starts a
 * thread in Impl::Run. For each accepted connection, Run copies the current HttpReply under the
 * mutex and hands it to Serve, which reads and records the request, may pause or wait for Release,
 * and then answers as the reply's behaviour says. Every blocking wait goes through WaitFor, which
 * also polls an eventfd; the destructor and Release write to that eventfd so the thread rechecks
 * the stopping and released flags. ProxyEnv saves, clears and later restores the proxy environment
 * variables.
 */
#include "TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "UniqueFd.h"
#include "Interrupted.h"
#include <utility>

namespace kx::test {

namespace {

using Clock = std::chrono::steady_clock;

// Ready means `fd` has the events asked for. Woken means the eventfd fired in a wakeable wait.
// Stopped means the server is stopping or poll failed. TimedOut means the deadline passed.
enum class Wait { Ready, Woken, Stopped, TimedOut };

// Upper bound of one recorded request, so a runaway client cannot fill memory.
constexpr std::size_t kMaxRequestBytes = 16 << 20;

// Lowercases ASCII letters so the header name matches in any case. It looks for the name right
// after a CRLF, so the request line can never match. The 17 skipped bytes are the length of
// "\r\ncontent-length:", and strtoull skips the blanks after it. Example: "POST /
// HTTP/1.0\r\nContent-Length: 12\r\n" gives 12. A missing or non-numeric header gives 0.
std::size_t ContentLength(const std::string& head) {
  std::string lower;
  for (char c : head) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  std::size_t at = lower.find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  return std::strtoull(lower.c_str() + at + 17, nullptr, 10);
}

}  // namespace

// `mutex` guards reply, released, stopping and requests, which the server thread and the test
// thread both use. `changed` is signalled on each recorded request.
struct TestHttpServer::Impl {
  UniqueFd listener{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  // The eventfd is nonblocking, so the drain read in WaitFor never blocks.
  UniqueFd wake{::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)};
  uint16_t port = 0;

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  HttpReply reply;
  bool released = false;
  bool stopping = false;
  std::vector<std::string> requests;

  std::thread thread;

  bool Stopping() const {
    std::lock_guard lock(mutex);
    return stopping;
  }

  // Adds 1 to the eventfd counter. This keeps the descriptor readable until WaitFor reads it, and
  // that read resets the counter to zero.
  void Wake() {
    uint64_t one = 1;
    RetryOnSignal([&] { return ::write(wake.get(), &one, sizeof one); });
  }

  // Waits until `fd` (if any) is ready for `events`, the server stops, the
  // deadline passes or, with `wakeable`, Release() is called.
  Wait WaitFor(int fd, short events, std::optional<Clock::time_point> deadline, bool wakeable = false) {
    // The stopping flag is checked before every poll, so a wake that a non-wakeable wait consumes
    // is still acted on in the next round.
    for (;;) {
      if (Stopping()) return Wait::Stopped;
      int timeout = -1;
      if (deadline) {
        // Rounding up keeps poll from returning just short of the deadline and spinning. For
        // example, 1.2 ms left becomes 2 ms.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
        if (left <= 0) return Wait::TimedOut;
        timeout = static_cast<int>(left);
      }
      // Slot 0 is always the eventfd. Slot 1 is polled only when `fd` is non-negative, so
      // WaitFor(-1, ...) is an interruptible sleep.
      pollfd fds[2] = {{wake.get(), POLLIN, 0}, {fd, events, 0}};
      int n = RetryOnSignal([&] { return ::poll(fds, fd >= 0 ? 2 : 1, timeout); });
      if (n < 0) return Wait::Stopped;
      // A zero result means the timeout ran out. The loop then recomputes the time left, which now
      // gives TimedOut.
      if (n == 0) continue;
      // Readiness of `fd` wins over a wake that comes at the same moment. POLLHUP or POLLERR also
      // count as Ready, and the recv or send that follows reports the failure.
      if (fd >= 0 && fds[1].revents) return Wait::Ready;
      if (fds[0].revents) {
        uint64_t value;
        (void)!::read(wake.get(), &value, sizeof value);
        if (wakeable) return Wait::Woken;
      }
    }
  }

  // Loops because send may take only part of the data. MSG_NOSIGNAL turns a write to a closed peer
  // into an error instead of SIGPIPE. There is no deadline, so only the peer or a stop ends a
  // stalled send.
  bool SendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
      if (WaitFor(fd, POLLOUT, std::nullopt) != Wait::Ready) return false;
      ssize_t n = RetryOnSignal([&] { return ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL); });
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }

  // Reads until the client closes, the server stops or `deadline` passes.
  void DrainUntilClosed(int fd, std::optional<Clock::time_point> deadline) {
    // Reads and discards data. It returns on end of stream, on a recv error, or when WaitFor
    // reports anything but Ready.
    char buf[4096];
    while (WaitFor(fd, POLLIN, deadline) == Wait::Ready) {
      ssize_t n = RetryOnSignal([&] { return ::recv(fd, buf, sizeof buf, 0); });
      if (n <= 0) return;
    }
  }

  // Half-closes, then lets the client read the answer and leave, so that no
  // unread byte turns the close into a reset.
  void CloseGracefully(int fd) {
    ::shutdown(fd, SHUT_WR);
    // The two-second bound keeps a client that never closes from holding the only server thread.
    DrainUntilClosed(fd, Clock::now() + std::chrono::seconds(2));
  }

  void Record(std::string raw) {
    std::lock_guard lock(mutex);
    requests.push_back(std::move(raw));
    // Wakes WaitForRequests callers, which recheck the count under the same mutex.
    changed.notify_all();
  }

  // The raw request; empty when the server stopped or the client left first.
  // `http` is false for bytes that cannot start an HTTP request.
  std::optional<std::string> ReadRequest(int fd, bool& http) {
    // Each round first checks what is already buffered and reads more only if that is not enough.
    std::string raw;
    char buf[16384];
    http = true;
    for (;;) {
      // An HTTP request line starts with an uppercase method, so any other first byte marks the
      // bytes as non-HTTP at once.
      if (!raw.empty() && !(raw[0] >= 'A' && raw[0] <= 'Z')) {
        http = false;
        return raw;
      }
      std::size_t end = raw.find("\r\n\r\n");
      // The request is complete once the blank line is in and the body is as long as
      // Content-Length says. Example: with the head ending at end=40 and Content-Length 10, 54
      // bytes are needed. Passing end+2 keeps the CRLF that ends the last header.
      if (end != std::string::npos && raw.size() >= end + 4 + ContentLength(raw.substr(0, end + 2)))
        return raw;
      // Past the cap, the partial request is returned and recorded as it stands.
      if (raw.size() > kMaxRequestBytes) return raw;
      if (WaitFor(fd, POLLIN, std::nullopt) != Wait::Ready) return std::nullopt;
      ssize_t n = RetryOnSignal([&] { return ::recv(fd, buf, sizeof buf, 0); });
      if (n <= 0) {
        // A client that leaves mid-request still has its partial bytes recorded. Returning nullopt
        // tells Serve not to record them a second time.
        if (!raw.empty()) Record(std::move(raw));
        return std::nullopt;
      }
      raw.append(buf, static_cast<std::size_t>(n));
    }
  }

  // False when the server stops or the client leaves first.
  bool WaitForRelease(int fd) {
    for (;;) {
      {
        std::lock_guard lock(mutex);
        if (released) return true;
      }
      switch (WaitFor(fd, POLLIN, std::nullopt, true)) {
        case Wait::Ready: {
          char buf[256];
          // Extra client bytes are read and discarded so POLLIN does not stay set and spin the
          // loop. EAGAIN just loops back. End of stream or any other error means the client is
          // gone.
          ssize_t n = RetryOnSignal([&] { return ::recv(fd, buf, sizeof buf, MSG_DONTWAIT); });
          if (n == 0 || (n < 0 && errno != EAGAIN)) return false;
          break;
        }
        case Wait::Woken:
          break;
        default:
          return false;
      }
    }
  }

  // Content-Length always states the full body size, even for CloseMidAnswer. Example: status 200,
  // reason "OK", the default header and body "{}" give "HTTP/1.0 200 OK\r\nContent-Type:
  // application/json\r\nContent-Length: 2\r\n\r\n".
  std::string Head(const HttpReply& r) {
    std::string head = "HTTP/1.0 " + std::to_string(r.status) + " " + r.reason + "\r\n";
    for (auto& h : r.headers) head += h + "\r\n";
    if (r.contentLength) head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    return head + "\r\n";
  }

  void Serve(int fd, const HttpReply& r) {
    bool http = true;
    auto raw = ReadRequest(fd, http);
    if (!raw) return;
    // Recording happens before the HTTP check, so non-HTTP bytes also count as a request.
    Record(*raw);
    if (!http) {
      if (SendAll(fd, "HTTP/1.0 400 Bad Request\r\nContent-Length: 0\r\n\r\n")) CloseGracefully(fd);
      return;
    }
    // TimedOut is the normal end of the delay. Only a stop cuts it short and drops the answer.
    if (r.delay.count() > 0 && WaitFor(-1, 0, Clock::now() + r.delay) == Wait::Stopped) return;
    if (r.holdUntilReleased && !WaitForRelease(fd)) return;
    switch (r.behaviour) {
      case HttpReply::Behaviour::NeverAnswer:
        DrainUntilClosed(fd, std::nullopt);
        return;
      case HttpReply::Behaviour::CloseMidAnswer:
        // Sends the head and the first half of the body, rounded down. An 11-byte body sends 5
        // bytes.
        if (SendAll(fd, Head(r) + r.body.substr(0, r.body.size() / 2))) CloseGracefully(fd);
        return;
      case HttpReply::Behaviour::Answer:
        if (SendAll(fd, Head(r) + r.body)) CloseGracefully(fd);
        return;
      case HttpReply::Behaviour::Reset: {
        // A close with a zero linger time sends RST instead of FIN.
        const linger abort{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        // Nothing is closed here. The linger setting takes effect when the connection's descriptor
        // is closed after Serve returns.
        return;
      }
    }
  }

  // The reply is copied under the lock once per connection. SetReply therefore affects only later
  // connections, and Serve runs without holding the mutex. A failed accept is skipped, and the
  // loop ends when WaitFor reports a stop.
  void Run() {
    while (WaitFor(listener.get(), POLLIN, std::nullopt) == Wait::Ready) {
      UniqueFd conn(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (conn.get() < 0) continue;
      HttpReply r;
      {
        std::lock_guard lock(mutex);
        r = reply;
      }
      Serve(conn.get(), r);
    }
  }
};

// Binds to port 0 on loopback with a backlog of 16 and reads the chosen port back. The port is
// stored before the thread starts. The lambda captures `d` by reference, which stays valid because
// Impl lives on the heap behind impl_ until after the join.
TestHttpServer::TestHttpServer(HttpReply reply) : impl_(std::make_unique<Impl>()) {
  Impl& d = *impl_;
  d.reply = std::move(reply);
  int fd = d.listener.get();
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (fd < 0 || d.wake.get() < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(fd, 16) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("test HTTP server: cannot listen on 127.0.0.1");
  d.port = ntohs(addr.sin_port);
  d.thread = std::thread([&d] { d.Run(); });
}

// Sets the flag first and then wakes the thread, so a poll with no deadline returns and sees it.
// The join must finish before impl_ is destroyed, because the thread uses Impl.
TestHttpServer::~TestHttpServer() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->Wake();
  impl_->thread.join();
}

uint16_t TestHttpServer::Port() const { return impl_->port; }

std::string TestHttpServer::Address() const { return "127.0.0.1:" + std::to_string(impl_->port); }

void TestHttpServer::SetReply(HttpReply reply) {
  std::lock_guard lock(impl_->mutex);
  impl_->reply = std::move(reply);
}

// The flag is never cleared, so every later hold also passes at once.
void TestHttpServer::Release() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->released = true;
  }
  impl_->Wake();
}

std::size_t TestHttpServer::RequestCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests.size();
}

std::vector<std::string> TestHttpServer::Requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

// The predicate form handles spurious wakeups and returns true at once when `count` is already
// reached, including a count of 0.
bool TestHttpServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, timeout, [&] { return impl_->requests.size() >= count; });
}

namespace {
const char* const kProxyVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                       "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};
}

// Saves each variable, storing absent ones as nullopt, and then unsets it. A given proxy sets only
// the lowercase http_proxy and https_proxy.
ProxyEnv::ProxyEnv(std::optional<std::string> proxy) {
  for (const char* name : kProxyVariables) {
    const char* value = std::getenv(name);
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    ::unsetenv(name);
  }
  if (proxy) {
    ::setenv("http_proxy", proxy->c_str(), 1);
    ::setenv("https_proxy", proxy->c_str(), 1);
  }
}

ProxyEnv::~ProxyEnv() {
  // Variables that were absent are unset again, so any value set while the object lived is
  // removed.
  for (auto& [name, value] : saved_) {
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
}

}  // namespace kx::test
