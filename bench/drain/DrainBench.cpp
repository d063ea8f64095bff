// How fast the service empties its journal: N lines pending on disk, the
// real kx-pabxd started against a loopback exchange and a loopback upload
// server, timed from its start until it says "pending: 0"; then the very
// same requests posted by a bare socket loop to the same server. Prints
// both rates, their ratio, and the program's resident memory: idle with a
// live link and nothing pending, and at its peak during the drain.
//
//   drain_bench [lines] [directory]   (10000 lines; the journal in a fresh
//                                      directory below $TMPDIR or /tmp)
#include <sqlite3.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "BenchHome.h"
#include "BenchServer.h"
#include "DemoExchange.h"
#include "PendingJournal.h"
#include "ServiceChild.h"

namespace {

using namespace std::chrono_literals;
using kx::bench::Clock;
using kx::bench::Seconds;

const char* kPassword = "BENCH";

std::string FileSystemOf(const std::filesystem::path& dir) {
  struct statfs fs {};
  if (::statfs(dir.c_str(), &fs) != 0) return "unknown";
  if (fs.f_type == 0x01021994) return "tmpfs, not on disk";
  if (fs.f_type == 0xEF53) return "ext4";
  char hex[32];
  std::snprintf(hex, sizeof hex, "type 0x%lx", static_cast<unsigned long>(fs.f_type));
  return hex;
}

// N lines into the journal in one transaction: the set-up, not the figure.
bool FillJournal(int lines) {
  if (!kx::PendingJournal::Open(kx::PendingJournal::DefaultPath())) return false;
  sqlite3* db = nullptr;
  if (sqlite3_open(kx::PendingJournal::DefaultPath().c_str(), &db) != SQLITE_OK) return false;
  bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* st = nullptr;
  ok = ok && sqlite3_prepare_v2(db, "INSERT INTO pending(line) VALUES(?)", -1, &st, nullptr) == SQLITE_OK;
  for (int i = 0; ok && i < lines; ++i) {
    const std::string line = kx::bench::CallLine(i);
    sqlite3_bind_blob(st, 1, line.data(), static_cast<int>(line.size()), SQLITE_TRANSIENT);
    ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

std::vector<std::string> ServiceArgs(const kx::demo::DemoExchange& exchange, const std::string& http,
                                     const std::filesystem::path& passwordFile) {
  return {"--tcp", "127.0.0.1", "--tcp-port", std::to_string(exchange.Port()), "--password-file",
          passwordFile.string(), "--http", http};
}

// The bare loop in a child process; the requests that failed, or all of
// them when the child could not run.
int PostAllApart(uint16_t port, const std::vector<kx::bench::LoopbackServer::Request>& requests) {
  const pid_t child = ::fork();
  if (child < 0) return static_cast<int>(requests.size());
  if (child == 0) {
    int failed = 0;
    for (const auto& request : requests) failed += !kx::bench::PostRaw(port, request.bytes);
    ::_exit(failed > 255 ? 255 : failed);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : static_cast<int>(requests.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 10000;
  if (lines <= 0) {
    std::fprintf(stderr, "usage: drain_bench [lines] [directory]\n");
    return 2;
  }
  kx::bench::DropProxySettings();
  const std::filesystem::path home = kx::bench::MakeBenchHome("kx-drain", argc > 2 ? argv[2] : "");
  if (home.empty()) return 1;
  const auto passwordFile = home / "password";
  std::ofstream(passwordFile) << kPassword << "\n";

  kx::demo::DemoExchange exchange(0, kPassword);
  kx::bench::LoopbackServer server;
  int status = 1;
  {
    // Idle: a live link, nothing pending.
    kx::bench::ServiceChild idle(kx::bench::ServiceProgram(KX_PABXD_PROGRAM), ServiceArgs(exchange, server.Address(), passwordFile));
    if (!idle.WaitForLine("link: connected", 10s)) {
      std::fprintf(stderr, "kx-pabxd did not connect\n");
      return 1;
    }
    std::this_thread::sleep_for(1s);
    const long idleRss = idle.RssKiB();
    idle.Stop();
    std::printf("kx-pabxd idle (live TCP link, nothing pending): %.1f MB resident\n", idleRss / 1024.0);

    if (!FillJournal(lines)) {
      std::fprintf(stderr, "cannot fill the journal\n");
      return 1;
    }
    const auto began = Clock::now();
    kx::bench::ServiceChild drain(kx::bench::ServiceProgram(KX_PABXD_PROGRAM), ServiceArgs(exchange, server.Address(), passwordFile));
    if (!drain.WaitForLine("started: ", 60s)) {
      std::fprintf(stderr, "kx-pabxd did not start\n");
      return 1;
    }
    const double startSecs = Seconds(Clock::now() - began);
    if (!drain.WaitForLine("pending: 0", 600s)) {
      std::fprintf(stderr, "kx-pabxd did not empty its journal\n");
      return 1;
    }
    const double drainSecs = Seconds(Clock::now() - began);
    const long peakRss = drain.PeakRssKiB();
    const double cpuSecs = drain.CpuSeconds();
    drain.Stop();

    const auto requests = server.TakeRequests();
    std::set<std::string> seen;
    for (const auto& r : requests) seen.insert(kx::bench::FormLine(r.bytes));
    if (static_cast<int>(requests.size()) != lines || static_cast<int>(seen.size()) != lines) {
      std::fprintf(stderr, "the server saw %zu requests for %zu different lines, not %d\n", requests.size(),
                   seen.size(), lines);
      return 1;
    }

    // Twice, around nothing else: the mean of both is the figure. The loop
    // runs in a process of its own, as kx-pabxd does: in this process it
    // would only switch threads, not processes, to reach the server.
    server.Keep(false);
    double bareSecs = 0, bareInProcessSecs = 0;
    for (int round = 0; round < 2; ++round) {
      const auto bareBegan = Clock::now();
      const int failed = PostAllApart(server.Port(), requests);
      bareSecs += Seconds(Clock::now() - bareBegan) / 2;
      const auto inProcessBegan = Clock::now();
      int failedHere = 0;
      for (const auto& request : requests) failedHere += !kx::bench::PostRaw(server.Port(), request.bytes);
      bareInProcessSecs += Seconds(Clock::now() - inProcessBegan) / 2;
      if (failed != 0 || failedHere != 0) {
        std::fprintf(stderr, "bare sockets: %d and %d of %zu requests failed\n", failed, failedHere, requests.size());
        return 1;
      }
    }
    const double drainRate = lines / drainSecs, bareRate = lines / bareSecs;
    std::printf("journal in %s (%s)\n", home.c_str(), FileSystemOf(home).c_str());
    std::printf("kx-pabxd draining %d journaled lines: %.3f s = %.0f lines/s (start included; \"started\" after %.3f s)\n",
                lines, drainSecs, drainRate, startSecs);
    std::printf("bare socket loop, same requests, own process (mean of 2): %.3f s = %.0f lines/s "
                "(in the server's process: %.0f lines/s)\n",
                bareSecs, bareRate, lines / bareInProcessSecs);
    std::printf("ratio kx-pabxd/bare: %.2f; kx-pabxd peak resident: %.1f MB, processor %.0f us/line\n",
                drainRate / bareRate, peakRss / 1024.0, 1e6 * cpuSecs / lines);
    // The program's start (most of it the crash reporter's warm-up) is in
    // the figure above; this one is the upload pass alone.
    const double passRate = lines / (drainSecs - startSecs);
    std::printf("from \"started\" to empty: %.0f lines/s, ratio %.2f\n", passRate, passRate / bareRate);
    status = 0;
  }
  std::filesystem::remove_all(home);
  return status;
}
