#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "UniqueFd.h"

namespace kx {

// A TCP client stream for line-based talk. Every blocking step waits at most
// the time-out and ends at once when the cancel descriptor (an eventfd or
// pipe, left readable by whoever cancels) turns readable.
class LineSocket {
 public:
  explicit LineSocket(int cancelFd = -1) : cancelFd_(cancelFd) {}

  void SetTimeOut(std::chrono::milliseconds timeout) { timeout_ = timeout; }
  std::chrono::milliseconds TimeOut() const { return timeout_; }

  // Connects to a numeric IPv4 or IPv6 address. Keep-alive is switched on
  // with short intervals, so a peer that vanished silently is noticed.
  bool Connect(const std::string& address, uint16_t port);
  // Sends `text` as given (no line end is added). Returns the bytes sent:
  // 0 when nothing could be sent, less than the size on a failure halfway.
  std::size_t SendLine(std::string_view text);
  // The next line with the CR and LF that closed it; an empty string when
  // none was completed within the time-out. The bytes of an unfinished line
  // are kept for the next call (an exchange may pause mid-line); they are
  // returned as they stand only when the connection ends or they reach
  // kMaxUnfinishedLine.
  std::string GetLine();
  void Close();

  // False once the peer closed, the connection broke or it was never made.
  bool Alive() const { return fd_.valid() && !broken_; }
  bool Cancelled() const { return cancelled_; }
  // errno of the last failure (ECONNRESET, ETIMEDOUT, ...; EPIPE for a close by the peer).
  int LastError() const { return error_; }
  int Handle() const { return fd_.get(); }

 private:
  void Broke(int err);

  UniqueFd fd_;
  int cancelFd_;
  std::chrono::milliseconds timeout_{10000};
  std::string pending_;  // received, not yet returned
  bool broken_ = false;
  bool cancelled_ = false;
  int error_ = 0;
};

// An unfinished line this long is handed over without waiting for its end,
// so a stream without line ends cannot grow memory.
inline constexpr std::size_t kMaxUnfinishedLine = 4096;

// Keep-alive timing applied by Connect, in seconds.
inline constexpr int kKeepIdle = 15;
inline constexpr int kKeepInterval = 5;
inline constexpr int kKeepCount = 3;

}  // namespace kx
