/*
 * Runs a program as a child with its standard output on a pipe, and a reader thread splits that
 * output into lines under mutex_. WaitForLine scans those lines from seen_ and sleeps on changed_
 * until a matching line, the end of output, or the deadline. Memory and processor figures come
 * from the child's /proc files. Stop asks the child to end with SIGTERM and kills it after about 5
 * s, and the destructor kills any child still running before joining the reader.
 */
#include "ServiceChild.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Interrupted.h"
#include "UniqueFd.h"

extern char** environ;

namespace kx::bench {

ServiceChild::ServiceChild(const std::string& program, const std::vector<std::string>& args) {
  int out[2];
  // On failure pid_ stays -1, so Started is false and no reader thread exists.
  if (::pipe2(out, O_CLOEXEC) != 0) return;
  // The parent's write end closes when the constructor returns. Only the child's descriptor 1 then
  // keeps the pipe open, so the reader sees EOF when the child exits.
  UniqueFd outRead(out[0]), outWrite(out[1]);
  std::vector<std::string> text{program};
  text.insert(text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : text) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outWrite.get(), 1);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), std::strerror(rc));
    return;
  }
  pid_ = pid;
  // The thread takes ownership of the read end, and Read wraps it in its own UniqueFd.
  reader_ = std::thread([this, fd = outRead.release()] { Read(fd); });
}

ServiceChild::~ServiceChild() {
  // Killing and reaping first makes the pipe close, so the reader gets EOF and the join below can
  // return.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (reader_.joinable()) reader_.join();
}

void ServiceChild::Read(int raw) {
  UniqueFd fd(raw);
  std::string partial;
  char buf[65536];
  for (;;) {
    const ssize_t n = RetryOnSignal([&] { return ::read(fd.get(), buf, sizeof buf); });
    std::lock_guard lock(mutex_);
    if (n <= 0) {
      ended_ = true;
      changed_.notify_all();
      return;
    }
    partial.append(buf, static_cast<std::size_t>(n));
    std::size_t from = 0;
    // Only complete lines are moved to lines_. For example, "ab\ncd" yields "ab" and leaves "cd"
    // to be joined with the next read.
    for (std::size_t end; (end = partial.find('\n', from)) != std::string::npos; from = end + 1)
      lines_.push_back(partial.substr(from, end - from));
    partial.erase(0, from);
    changed_.notify_all();
  }
}

bool ServiceChild::WaitForLine(const std::string& prefix, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    for (; seen_ < lines_.size(); ++seen_)
      if (lines_[seen_].rfind(prefix, 0) == 0) {
        ++seen_;
        return true;
      }
    // Lines already read are scanned before ended_ is checked, so a line printed just before exit
    // is still found. A spurious wake only rescans.
    if (ended_ || changed_.wait_until(lock, deadline) == std::cv_status::timeout) return false;
  }
}

long ServiceChild::Status(const char* field) const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
  return 0;
}

double ServiceChild::CpuSeconds() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fields after the name in parentheses, which may hold blanks: utime and
  // stime are the 12th and 13th of them.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 1; i <= 13 && fields >> field; ++i)
    if (i >= 12) ticks += std::strtod(field.c_str(), nullptr);
  // Clock ticks are converted to seconds, so 250 ticks at 100 per second give 2.5.
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

long ServiceChild::RssKiB() const { return Status("VmRSS:"); }
long ServiceChild::PeakRssKiB() const { return Status("VmHWM:"); }

int ServiceChild::Stop() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  int status = 0;
  // 100 polls of 50 ms each allow about 5 s for the child to exit on its own.
  for (int i = 0; i < 100; ++i) {
    const pid_t got = ::waitpid(pid_, &status, WNOHANG);
    if (got == pid_) {
      pid_ = -1;
      // A child ended by a signal also gives -1.
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::usleep(50000);
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
  return -1;
}

std::string ServiceProgram(const std::string& built) {
  const char* chosen = std::getenv("KX_PABXD");
  // An empty KX_PABXD counts as unset.
  return chosen && *chosen ? chosen : built;
}

}  // namespace kx::bench
