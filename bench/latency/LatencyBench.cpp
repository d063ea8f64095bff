// How long a call line takes from the exchange to the server: a loopback
// exchange prints a line every 100 ms to the real kx-pabxd, which journals
// it and uploads it to a loopback server; each line's time from the
// exchange's write to the server's receipt. Prints the median, the 99th
// percentile and the longest.
//
//   latency_bench [lines] [interval ms]   (300 lines, 100 ms)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "BenchHome.h"
#include "BenchServer.h"
#include "DemoExchange.h"
#include "ServiceChild.h"

namespace {

using namespace std::chrono_literals;
using kx::bench::Clock;

using kx::bench::Ms;

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 300;
  const int intervalMs = argc > 2 ? std::atoi(argv[2]) : 100;
  if (lines <= 0 || intervalMs <= 0) {
    std::fprintf(stderr, "usage: latency_bench [lines] [interval ms]\n");
    return 2;
  }
  kx::bench::DropProxySettings();
  const std::filesystem::path home = kx::bench::MakeBenchHome("kx-latency");
  if (home.empty()) return 1;
  std::ofstream(home / "password") << "BENCH\n";

  int status = 1;
  {
    kx::demo::DemoExchange exchange(0, "BENCH");
    kx::bench::LoopbackServer server;
    kx::bench::ServiceChild service(
        kx::bench::ServiceProgram(KX_PABXD_PROGRAM), {"--tcp", "127.0.0.1", "--tcp-port", std::to_string(exchange.Port()), "--password-file",
                           (home / "password").string(), "--http", server.Address()});
    if (!service.WaitForLine("link: connected", 10s)) {
      std::fprintf(stderr, "kx-pabxd did not connect\n");
      return 1;
    }
    std::this_thread::sleep_for(200ms);  // its first poll is in
    std::map<std::string, Clock::time_point> written;
    auto next = Clock::now();
    for (int i = 0; i < lines; ++i) {
      std::this_thread::sleep_until(next);
      const std::string line = kx::bench::CallLine(i);
      // The link waits in its poll, so the exchange writes the line at once.
      written[line] = Clock::now();
      exchange.Offer(line);
      next += std::chrono::milliseconds(intervalMs);
    }
    const auto deadline = Clock::now() + 30s;
    while (server.Count() < static_cast<std::size_t>(lines) && Clock::now() < deadline)
      std::this_thread::sleep_for(10ms);
    std::vector<double> ms;
    for (const auto& r : server.TakeRequests()) {
      auto it = written.find(kx::bench::FormLine(r.bytes));
      if (it != written.end()) ms.push_back(Ms(r.received - it->second));
    }
    service.Stop();
    if (static_cast<int>(ms.size()) != lines) {
      std::fprintf(stderr, "the server received %zu of %d lines\n", ms.size(), lines);
    } else {
      std::sort(ms.begin(), ms.end());
      const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
      std::printf("exchange write -> server receipt through kx-pabxd, %d lines every %d ms:\n", lines, intervalMs);
      std::printf("median %.2f ms, p99 %.2f ms, longest %.2f ms\n", at(0.5), at(0.99), ms.back());
      status = 0;
    }
  }
  std::filesystem::remove_all(home);
  return status;
}
