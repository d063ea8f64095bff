#pragma once
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace kx::test {

// A program running beside the test, its standard output read line by line
// as it comes and its standard error gathered. The process inherits the
// test's environment. A child still running at the end is killed.
class RunningChild {
 public:
  RunningChild(const std::filesystem::path& program, const std::vector<std::string>& args);
  ~RunningChild();
  RunningChild(const RunningChild&) = delete;
  RunningChild& operator=(const RunningChild&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  std::vector<std::string> OutLines() const;
  std::string Err() const;

  // Waits until `done` holds for the output lines so far; false at the deadline.
  bool WaitForOutput(const std::function<bool(const std::vector<std::string>&)>& done,
                     std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
  // Output lines that start with `prefix`.
  std::vector<std::string> LinesStartingWith(const std::string& prefix) const;

  void Signal(int signo) const;
  // Waits for the end (killing the child at the deadline); the raw wait status.
  int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));

 private:
  void Read(int fd, bool out);

  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> lines_;
  std::string partial_, err_;
  int openStreams_ = 0;
  std::thread outReader_, errReader_;
};

// How a wait status reads in a failure message.
std::string DescribeStatus(int status);

}  // namespace kx::test
