// kx-pabxd under a service manager: with NOTIFY_SOCKET and WATCHDOG_USEC
// set, as systemd sets them for Type=notify and WatchdogSec=, it says
// READY=1 once capture runs, WATCHDOG=1 again and again, and STOPPING=1 on
// SIGTERM; a start that fails never says it is ready.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "DemoExchange.h"
#include "RunningChild.h"
#include "TempHome.h"
#include "UniqueFd.h"
#include "UploadEndpoint.h"

namespace kx {
namespace {

using namespace std::chrono_literals;

// The manager's end: a datagram socket the test owns.
class NotifySocket {
 public:
  explicit NotifySocket(const std::filesystem::path& path) : fd_(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    path.string().copy(addr.sun_path, sizeof addr.sun_path - 1);
    bound_ = fd_ && ::bind(fd_.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::setenv("NOTIFY_SOCKET", path.c_str(), 1);
    ::setenv("WATCHDOG_USEC", "200000", 1);
  }
  ~NotifySocket() {
    ::unsetenv("NOTIFY_SOCKET");
    ::unsetenv("WATCHDOG_USEC");
  }
  bool Bound() const { return bound_; }

  // Every message that comes within `time`, or until `enough` says so.
  std::vector<std::string> Receive(std::chrono::milliseconds time,
                                   const std::function<bool(const std::vector<std::string>&)>& enough = {}) {
    std::vector<std::string> got;
    const auto end = std::chrono::steady_clock::now() + time;
    for (auto now = std::chrono::steady_clock::now(); now < end && !(enough && enough(got));
         now = std::chrono::steady_clock::now()) {
      pollfd p{fd_.get(), POLLIN, 0};
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now);
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[512];
      const ssize_t n = ::recv(fd_.get(), buf, sizeof buf, 0);
      if (n > 0) got.emplace_back(buf, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  UniqueFd fd_;
  bool bound_ = false;
};

long CountOf(const std::vector<std::string>& messages, const std::string& text) {
  return std::count(messages.begin(), messages.end(), text);
}

TEST(ServiceNotify, ReadyOnceCaptureRunsThenWatchdogThenStopping) {
  if (!KX_HAVE_SYSTEMD) GTEST_SKIP() << "built without libsystemd";
  ::setenv("no_proxy", "127.0.0.1", 1);
  test::TempHome home;
  NotifySocket manager(home.path() / "notify");
  ASSERT_TRUE(manager.Bound());

  {
    test::RunningChild failing(KX_PABXD_PROGRAM, {});  // no link set: cannot start
    EXPECT_EQ(test::DescribeStatus(failing.Wait()), "exit 1");
    EXPECT_EQ(CountOf(manager.Receive(100ms), "READY=1"), 0);
  }

  demo::DemoExchange exchange(0, "QWKTNZR");
  demo::UploadEndpoint endpoint(0);
  test::RunningChild child(KX_PABXD_PROGRAM, {"--tcp", "127.0.0.1", "--tcp-port", std::to_string(exchange.Port()),
                                               "--http", "127.0.0.1:" + std::to_string(endpoint.Port())});
  // A 200 ms watchdog: a keep-alive every 100 ms, so 5 soon after READY=1
  // (the deadline only guards a loaded machine).
  const auto messages = manager.Receive(15s, [](const std::vector<std::string>& got) {
    const auto ready = std::find(got.begin(), got.end(), "READY=1");
    return std::count(ready, got.end(), "WATCHDOG=1") >= 5;
  });
  ASSERT_GE(CountOf(messages, "READY=1"), 1) << child.Err();
  EXPECT_TRUE(child.WaitForOutput([](const auto& lines) { return !lines.empty() && lines[0].rfind("started: ", 0) == 0; }));
  const auto ready = std::find(messages.begin(), messages.end(), "READY=1");
  EXPECT_GE(std::count(ready, messages.end(), "WATCHDOG=1"), 5);

  child.Signal(SIGTERM);
  EXPECT_EQ(test::DescribeStatus(child.Wait()), "exit 0") << child.Err();
  EXPECT_EQ(CountOf(manager.Receive(100ms), "STOPPING=1"), 1);
}

}  // namespace
}  // namespace kx
