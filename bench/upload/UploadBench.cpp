// How fast lines go up: N pending lines through the received-line pass and
// the real upload (form, HTTP client, JSON answer, call record) to a server
// on 127.0.0.1, then the very same request bytes posted by a bare loop of
// plain sockets (connect, write, read to the end). The ratio is what the
// program's own layers cost over the network round trips.
//
//   upload_bench [lines]     (10000 when not given)
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "BenchHome.h"
#include "BenchServer.h"
#include "basRead.h"
#include "basSent.h"

using kx::bench::Clock;
using kx::bench::Seconds;

namespace {

double ThreadCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 10000;
  if (lines <= 0) {
    std::fprintf(stderr, "usage: upload_bench [lines]\n");
    return 2;
  }
  kx::bench::DropProxySettings();

  kx::bench::LoopbackServer server;
  kx::basRead read;  // in memory: the figure is the upload's, not the disk's
  kx::basSent sent;
  sent.cHttpLokasi = server.Address();
  for (int i = 0; i < lines; ++i) {
    read.Append();
    read.FieldPut("BACA", kx::bench::CallLine(i));
    read.Commit();
  }
  read.SetUploader(&sent);

  auto start = Clock::now();
  const double cpuBefore = ThreadCpuSeconds();
  read.SendData();
  const double passSecs = Seconds(Clock::now() - start);
  // This thread's own time: steadier than the wall clock on a busy machine.
  const double passCpu = ThreadCpuSeconds() - cpuBefore;
  const auto requests = server.TakeRequests();
  if (read.LastRec() != 0 || static_cast<int>(requests.size()) != lines) {
    std::printf("upload pass: %d of %d lines still pending, %zu requests seen\n", read.LastRec(), lines,
                requests.size());
    return 1;
  }

  server.Keep(false);
  start = Clock::now();
  int failed = 0;
  for (const auto& request : requests) failed += !kx::bench::PostRaw(server.Port(), request.bytes);
  const double rawSecs = Seconds(Clock::now() - start);
  if (failed != 0 || server.Count() != requests.size()) {
    std::printf("bare sockets: %d of %zu requests failed\n", failed, requests.size());
    return 1;
  }

  const double passRate = lines / passSecs, rawRate = lines / rawSecs;
  std::printf("upload pass (basRead::SendData -> basSent): %d lines in %.3f s = %.0f lines/s (%.1f us/line)\n", lines,
              passSecs, passRate, 1e6 * passSecs / lines);
  std::printf("bare sockets, same requests:               %d lines in %.3f s = %.0f lines/s (%.1f us/line)\n", lines,
              rawSecs, rawRate, 1e6 * rawSecs / lines);
  std::printf("processor time of the pass: %.1f us/line\n", 1e6 * passCpu / lines);
  std::printf("ratio bare/pass: %.2f; records kept: %d (newest ID %lld)\n", rawRate / passRate, sent.LastRec(),
              static_cast<long long>(sent.LastStoredId()));
  return 0;
}
