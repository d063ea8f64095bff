/*
 * Delivers SIGTERM and SIGINT through a signalfd that a watch thread reads. The constructor blocks
 * both signals so they queue on the descriptor instead of taking their default action. Run polls
 * the signal descriptor and the wake descriptor. The destructor signals the wake descriptor and
 * joins the thread.
 */
#include "SignalWatch.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "Interrupted.h"

namespace kx {

SignalWatch::SignalWatch(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signals_.reset(::signalfd(-1, &set, SFD_CLOEXEC));
  // Without both descriptors no thread starts, while valid reports on the signalfd alone.
  if (signals_ && wake_.valid()) thread_ = std::thread([this] { Run(); });
}

bool SignalWatch::valid() const { return signals_.valid(); }

void IgnoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

SignalWatch::~SignalWatch() {
  if (!thread_.joinable()) return;
  wake_.Signal();
  thread_.join();
}

void SignalWatch::Run() {
  for (;;) {
    pollfd fds[2] = {{signals_.get(), POLLIN, 0}, {wake_.fd(), POLLIN, 0}};
    if (RetryOnSignal([&] { return ::poll(fds, 2, -1); }) < 0) return;
    // The wake descriptor is checked before any read: the destructor's Signal ends the loop even
    // when a signal is waiting.
    if (fds[1].revents) return;
    signalfd_siginfo info;
    const ssize_t n = RetryOnSignal([&] { return ::read(signals_.get(), &info, sizeof info); });
    if (n != static_cast<ssize_t>(sizeof info)) continue;
    int expected = 0;
    // Only the first signal is kept in received_, but the callback runs for every signal.
    received_.compare_exchange_strong(expected, static_cast<int>(info.ssi_signo));
    if (onSignal_) onSignal_(static_cast<int>(info.ssi_signo));
  }
}

}  // namespace kx
