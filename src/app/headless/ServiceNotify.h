#pragma once
#include <chrono>
#include <string>

namespace kx {

// What the service tells the service manager that started it (systemd with
// Type=notify and WatchdogSec=): that it is ready, that it still lives, and
// that it stops. Without a manager (no NOTIFY_SOCKET) every call does
// nothing, as does a build without libsystemd.
class ServiceNotify {
 public:
  ServiceNotify();

  void Ready();
  void Stopping();
  // Tells the manager the service lives, at most once per half watchdog
  // period: call it as often as the work allows.
  void KeepAlive();
  // Whether the manager watches the service.
  bool Watched() const { return period_.count() > 0; }
  // When KeepAlive must be called next at the latest.
  std::chrono::steady_clock::time_point NextKeepAlive() const { return next_; }

 private:
  void Send(const std::string& state);

  std::chrono::microseconds period_{0};
  std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::time_point::max();
};

}  // namespace kx
