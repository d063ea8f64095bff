/*
 * Runs a program as a child process, with its standard output and error on two pipes the test can
 * watch while it runs. The constructor spawns the child and starts one reader thread per pipe;
 * under one mutex the readers split standard output into lines and gather standard error, then
 * wake waiters through a condition variable. The accessors and WaitForOutput read those buffers,
 * while Wait reaps the child and then waits for both readers to reach end of file. If any step of
 * the start fails, pid_ stays -1 and no thread runs.
 */
#include "RunningChild.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "UniqueFd.h"
#include "Interrupted.h"

extern char** environ;

namespace kx::test {

RunningChild::RunningChild(const std::filesystem::path& program, const std::vector<std::string>& args) {
  int out[2], err[2];
  // Close-on-exec keeps these ends out of the child; the dup2 actions below give it only the write
  // ends, as descriptors 1 and 2.
  if (::pipe2(out, O_CLOEXEC) != 0) return;
  UniqueFd outRead(out[0]), outWrite(out[1]);
  if (::pipe2(err, O_CLOEXEC) != 0) return;
  UniqueFd errRead(err[0]), errWrite(err[1]);

  std::vector<std::string> argvText{program.string()};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outWrite.get(), 1);
  posix_spawn_file_actions_adddup2(&actions, errWrite.get(), 2);
  // The child starts with no signal blocked, whatever this thread blocks.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  pid_t pid;
  const int rc = ::posix_spawn(&pid, argvText[0].c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return;
  pid_ = pid;
  openStreams_ = 2;
  // Each reader takes over its read end. The write ends close here when the constructor returns,
  // and the readers need that to see end of file once the child exits.
  outReader_ = std::thread([this, fd = outRead.release()] { Read(fd, true); });
  errReader_ = std::thread([this, fd = errRead.release()] { Read(fd, false); });
}

RunningChild::~RunningChild() {
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    Wait();
  }
  if (outReader_.joinable()) outReader_.join();
  if (errReader_.joinable()) errReader_.join();
}

void RunningChild::Read(int raw, bool out) {
  UniqueFd fd(raw);
  char buf[4096];
  for (;;) {
    const ssize_t n = RetryOnSignal([&] { return ::read(fd.get(), buf, sizeof buf); });
    std::lock_guard lock(mutex_);
    if (n <= 0) {
      --openStreams_;
      changed_.notify_all();
      return;
    }
    if (!out) {
      err_.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    // Text after the last newline waits in partial_. A final line without a newline never reaches
    // lines_, so "a\nb" yields only the line "a".
    partial_.append(buf, static_cast<std::size_t>(n));
    for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
      lines_.push_back(partial_.substr(0, end));
      partial_.erase(0, end + 1);
    }
    changed_.notify_all();
  }
}

std::vector<std::string> RunningChild::OutLines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::string RunningChild::Err() const {
  std::lock_guard lock(mutex_);
  return err_;
}

bool RunningChild::WaitForOutput(const std::function<bool(const std::vector<std::string>&)>& done,
                                 std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // Also woken now and then: `done` may look at things other than the output.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // done runs with mutex_ held, so it must not call OutLines or Err, which would lock the mutex
  // again.
  while (!done(lines_)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    changed_.wait_for(lock, std::chrono::milliseconds(20));
  }
  return true;
}

std::vector<std::string> RunningChild::LinesStartingWith(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const auto& line : OutLines())
    if (line.rfind(prefix, 0) == 0) found.push_back(line.substr(prefix.size()));
  return found;
}

void RunningChild::Signal(int signo) const {
  // Once the child is reaped its pid may belong to another process, so no signal is sent.
  if (pid_ > 0 && !reaped_) ::kill(pid_, signo);
}

int RunningChild::Wait(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return -1;
  if (reaped_) return status_;
  // A process descriptor turns readable when the child ends.
  UniqueFd pidFd(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
  pollfd fd{pidFd.get(), POLLIN, 0};
  const int ready = RetryOnSignal([&] { return ::poll(&fd, 1, static_cast<int>(timeout.count())); });
  // At the deadline the child is killed, and the waitpid below collects it.
  if (ready == 0) ::kill(pid_, SIGKILL);
  const pid_t got = RetryOnSignal([&] { return ::waitpid(pid_, &status_, 0); });
  if (got != pid_) return -1;
  reaped_ = true;
  // Its output is complete once both pipes are closed.
  std::unique_lock lock(mutex_);
  // The wait is bounded to 5 seconds, so Wait returns even when a stream stays open.
  changed_.wait_for(lock, std::chrono::seconds(5), [&] { return openStreams_ == 0; });
  return status_;
}

std::string DescribeStatus(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

}  // namespace kx::test
