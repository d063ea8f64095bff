#pragma once
#include <chrono>
#include <cstddef>
#include <string_view>

struct sockaddr;

namespace kx {

using SteadyClock = std::chrono::steady_clock;
inline constexpr SteadyClock::time_point kNoDeadline = SteadyClock::time_point::max();

// Deadline `ms` from now, saturating instead of overflowing.
SteadyClock::time_point DeadlineAfter(std::chrono::milliseconds ms);

enum class WaitResult { Ready, Timeout, Woken, Error };

// Waits until `fd` reports one of `events` (or an error or hang-up), until
// `wakeFd` (ignored when negative) turns readable, or until `deadline`.
// Woken wins over Ready. `revents` receives the flags of `fd`; on Error
// errno is kept. EINTR is retried.
WaitResult WaitFd(int fd, short events, int wakeFd, SteadyClock::time_point deadline,
                  short* revents = nullptr);

// Waits until `wakeFd` turns readable (Woken) or until `deadline` (Timeout).
WaitResult WaitWake(int wakeFd, SteadyClock::time_point deadline);

struct WriteOutcome {
  std::size_t written = 0;
  int error = 0;              // errno of the failure, ETIMEDOUT when the bound ran out
  bool failedAtOnce = false;  // the very first write was refused
};

// Writes `data` to the non-blocking `fd`, waiting for room at most `bound`
// in all. Bytes already handed to the driver are counted even when a later
// step fails.
WriteOutcome BoundedWrite(int fd, std::string_view data, std::chrono::milliseconds bound);

// Connects the socket `fd` (blocking or not) to `address`, waiting until
// `deadline` or until `wakeFd` (ignored when negative) turns readable.
// Returns 0 or errno: ETIMEDOUT when the deadline passed, ECANCELED when
// woken. A connect interrupted by a signal is waited for, not repeated.
int ConnectFd(int fd, const sockaddr* address, std::size_t length, int wakeFd, SteadyClock::time_point deadline);

}  // namespace kx
