// Owned descriptors, calls interrupted by signals and connecting a socket,
// with real pipes, real signals and real sockets on 127.0.0.1.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "FdWait.h"
#include "Interrupted.h"
#include "UniqueFd.h"
#include "WakeFd.h"

namespace kx {
namespace {

using namespace std::chrono_literals;
constexpr auto kPatience = 30s;  // generous: the machine may be busy

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(UniqueFd, ClosesOnceAndKeepsErrno) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  {
    UniqueFd a(fds[0]);
    UniqueFd b(fds[1]);
    UniqueFd moved(std::move(a));
    EXPECT_FALSE(a.valid());
    EXPECT_EQ(moved.get(), fds[0]);
    b = std::move(moved);  // closes the write end it held
    EXPECT_FALSE(IsOpen(fds[1]));
    EXPECT_TRUE(IsOpen(fds[0]));
    errno = ENOSPC;
  }
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_FALSE(IsOpen(fds[0]));
  EXPECT_EQ(UniqueFd().reset(), 0);
}

// A handler that does nothing, installed without SA_RESTART so that blocking
// calls in the signalled thread fail with EINTR.
class Interrupter {
 public:
  Interrupter() {
    struct sigaction action {};
    action.sa_handler = [](int) { ++hits; };
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGUSR1, &action, &previous_);
  }
  ~Interrupter() { ::sigaction(SIGUSR1, &previous_, nullptr); }
  // Signals `thread` every few milliseconds until `done` holds.
  template <class Done>
  void Until(std::thread& thread, Done done) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (!done() && std::chrono::steady_clock::now() < end) {
      ::pthread_kill(thread.native_handle(), SIGUSR1);
      std::this_thread::sleep_for(5ms);
    }
  }
  static inline std::atomic<int> hits{0};

 private:
  struct sigaction previous_ {};
};

TEST(RetryOnSignal, RepeatsInterruptedCallsAndPassesOtherFailures) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  UniqueFd in(fds[0]), out(fds[1]);
  Interrupter interrupter;
  std::atomic<int> attempts{0};
  ssize_t got = 0;
  char byte = 0;
  std::thread reader([&] {
    got = RetryOnSignal([&] {
      ++attempts;
      return ::read(in.get(), &byte, 1);
    });
  });
  interrupter.Until(reader, [&] { return attempts >= 2; });
  EXPECT_GE(attempts, 2) << "the read was never interrupted";
  ASSERT_EQ(::write(out.get(), "x", 1), 1);
  reader.join();
  EXPECT_EQ(got, 1);
  EXPECT_EQ(byte, 'x');

  EXPECT_EQ(RetryOnSignal([] { return ::read(-1, nullptr, 0); }), -1);
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(RetryOnSignal([] { return std::fopen("/nonexistent/kx", "r"); }), nullptr);
  EXPECT_EQ(errno, ENOENT);
}

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  return addr;
}

// A listener on 127.0.0.1 that accepts only when asked; with `backlog` 0 one
// waiting connection fills its queue and later requests go unanswered.
struct Listener {
  explicit Listener(int backlog) : fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in addr = Loopback(0);
    socklen_t len = sizeof addr;
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd.get(), backlog) != 0 ||
        ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      ADD_FAILURE() << "no listener: " << errno;
    port = ntohs(addr.sin_port);
  }
  UniqueFd fd;
  uint16_t port = 0;
};

int Connect(int fd, uint16_t port, int wakeFd, std::chrono::milliseconds patience) {
  const sockaddr_in addr = Loopback(port);
  return ConnectFd(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr, wakeFd, DeadlineAfter(patience));
}

UniqueFd Socket(int flags = 0) { return UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | flags, 0)); }

TEST(ConnectFd, ReportsEachOutcome) {
  Listener open(8);
  EXPECT_EQ(Connect(Socket().get(), open.port, -1, kPatience), 0);
  EXPECT_EQ(Connect(Socket(SOCK_NONBLOCK).get(), open.port, -1, kPatience), 0);

  const uint16_t closed = [] {
    Listener gone(1);
    return gone.port;
  }();
  EXPECT_EQ(Connect(Socket(SOCK_NONBLOCK).get(), closed, -1, kPatience), ECONNREFUSED);

  Listener full(0);
  UniqueFd filler = Socket();
  ASSERT_EQ(Connect(filler.get(), full.port, -1, kPatience), 0);
  EXPECT_EQ(Connect(Socket(SOCK_NONBLOCK).get(), full.port, -1, 50ms), ETIMEDOUT);
  WakeFd wake;
  ASSERT_TRUE(wake.Signal());
  EXPECT_EQ(Connect(Socket(SOCK_NONBLOCK).get(), full.port, wake.fd(), kPatience), ECANCELED);
}

// The system call `thread` is blocked in, from /proc; -1 when it runs.
long BlockedIn(pid_t thread) {
  std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
  long number = -1;
  in >> number;
  return number;
}

// connect() interrupted by a signal goes on in the background; the socket is
// waited for, not connected a second time (which POSIX lets fail).
TEST(ConnectFd, ASignalDoesNotBreakAConnectionUnderWay) {
  Listener full(0);
  UniqueFd filler = Socket();
  ASSERT_EQ(Connect(filler.get(), full.port, -1, kPatience), 0);

  Interrupter interrupter;
  const int hitsBefore = Interrupter::hits;
  UniqueFd blocking = Socket();
  std::atomic<pid_t> thread{0};
  int result = -1;
  std::thread connector([&] {
    thread = ::gettid();
    result = Connect(blocking.get(), full.port, -1, kPatience);
  });
  // Signalled once it waits in front of the full queue.
  const auto end = std::chrono::steady_clock::now() + kPatience;
  while ((thread == 0 || BlockedIn(thread) != SYS_connect) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(1ms);
  EXPECT_EQ(BlockedIn(thread), SYS_connect);
  interrupter.Until(connector, [&] { return Interrupter::hits - hitsBefore >= 3; });
  // Room in the queue: the kernel's next attempt gets through.
  UniqueFd first(::accept(full.fd.get(), nullptr, nullptr));
  ASSERT_TRUE(first.valid());
  connector.join();
  EXPECT_EQ(result, 0) << std::strerror(result);
}

}  // namespace
}  // namespace kx
