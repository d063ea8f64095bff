#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace kx::bench {

// kx-pabxd (or any program) run beside the benchmark with the benchmark's
// environment; its standard output is read line by line as it comes, its
// standard error goes where the benchmark's goes. Killed if still running
// at the end.
class ServiceChild {
 public:
  ServiceChild(const std::string& program, const std::vector<std::string>& args);
  ~ServiceChild();
  ServiceChild(const ServiceChild&) = delete;
  ServiceChild& operator=(const ServiceChild&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // Waits until an output line starts with `prefix`; false at the deadline
  // or when the output ended first.
  bool WaitForLine(const std::string& prefix, std::chrono::milliseconds timeout);
  // Resident memory now and at its peak, in KiB, from /proc (0 when gone).
  long RssKiB() const;
  long PeakRssKiB() const;
  // Processor time used so far, user and system, in seconds.
  double CpuSeconds() const;
  // SIGTERM and the exit status (-1 when it had to be killed).
  int Stop();

 private:
  void Read(int fd);
  long Status(const char* field) const;

  pid_t pid_ = -1;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  std::size_t seen_ = 0;  // lines already looked at by WaitForLine
  bool ended_ = false;
  std::thread reader_;
};

// The program to run: $KX_PABXD when set (another build, or a wrapper such
// as strace), else `built`.
std::string ServiceProgram(const std::string& built);

}  // namespace kx::bench
