/*
 * Speaks to systemd through sd_notify. The constructor reads the watchdog period and keeps half of
 * it. Ready and Stopping send their states, and KeepAlive sends WATCHDOG=1 only once the half
 * period has passed.
 */
#include <systemd/sd-daemon.h>

#include "ServiceNotify.h"

namespace kx {

ServiceNotify::ServiceNotify() {
  uint64_t usec = 0;
  // Half the period: a late tick still comes in time.
  if (sd_watchdog_enabled(0, &usec) > 0 && usec > 0) {
    period_ = std::chrono::microseconds(usec / 2);
    // Starting at now makes the first KeepAlive send at once.
    next_ = std::chrono::steady_clock::now();
  }
}

void ServiceNotify::Send(const std::string& state) { sd_notify(0, state.c_str()); }

void ServiceNotify::Ready() { Send("READY=1"); }

void ServiceNotify::Stopping() { Send("STOPPING=1"); }

void ServiceNotify::KeepAlive() {
  if (!Watched()) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < next_) return;
  Send("WATCHDOG=1");
  next_ = now + period_;
}

}  // namespace kx
