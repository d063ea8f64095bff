/*
 * Runs a test program as a child process, with its standard output and error sent to files in a
 * working directory, and collects how it ended. RunChild spawns the program with posix_spawn and
 * waits for it on a process descriptor until a deadline, killing it on timeout. It then reaps the
 * child with waitpid and reads both files back through ReadFile. The child gets the test's own
 * environment, and each run overwrites the previous run's output files.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Interrupted.h"

// Handed to posix_spawn so that the child inherits this process's environment unchanged.
extern char** environ;

namespace kx::test {

// Binary mode keeps the bytes exactly as written, so "\r\n" stays two bytes.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

ChildResult RunChild(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const std::filesystem::path& workDir, std::chrono::milliseconds timeout) {
  const auto outPath = workDir / "child.out";
  const auto errPath = workDir / "child.err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  std::string programText = program.string();
  argv.push_back(programText.data());
  // argv needs non-const char pointers, so the arguments are copied into strings this function
  // owns, and those copies outlive the spawn call.
  std::vector<std::string> copies = args;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  ChildResult result;
  const int rc = ::posix_spawn(&pid, programText.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // If the spawn fails, the result is returned as it was constructed, with no output read.
  if (rc != 0) return result;

  // Wait for the end with a deadline: the process fd becomes readable.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    pollfd p{pidfd, POLLIN, 0};
    const int n = RetryOnSignal([&] { return ::poll(&p, 1, static_cast<int>(timeout.count())); });
    ::close(pidfd);
    // Zero ready descriptors means the timeout ran out; SIGKILL ends the child, so the waitpid
    // below can reap it.
    if (n == 0) {
      result.timedOut = true;
      ::kill(pid, SIGKILL);
    }
  }
  int status = 0;
  RetryOnSignal([&] { return ::waitpid(pid, &status, 0); });
  if (WIFEXITED(status)) {
    result.exited = true;
    result.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    // A killed child, including one killed on timeout, leaves exited unset and holds the signal
    // number in status.
    result.status = WTERMSIG(status);
  }
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

}  // namespace kx::test
