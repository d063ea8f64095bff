#pragma once
#include <atomic>
#include <cstdint>
#include <string>

namespace kx {

// Window message numbers the links use to reach their owner.
inline constexpr uint32_t WM_COMMNOTIFY = 0x0044;
inline constexpr uint32_t WM_TCPDATA = 0x84E2;  // WM_APP + 0x04E2
inline constexpr uint32_t WM_TIMER = 0x0113;

// The owner of a link, seen from the link's thread. Implementations deliver
// each notification on the owner's own thread, in the order sent; the owner's
// handler sees them as window events (number, wParam, lParam).
class LinkOwner {
 public:
  virtual ~LinkOwner() = default;

  // Queues a notification and returns at once.
  virtual void PostNotify(uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;

  // Queues a notification carrying `text` and waits until the owner's
  // handler has returned, or until `abandon` becomes true (looked at every
  // few milliseconds). While the handler runs, gpTCPBuffer points at `text`.
  // Returns true when the handler ran to its end. An abandoned notification
  // stays queued and is still handled later, with its text: nothing is lost.
  virtual bool SendNotify(uint32_t msg, uintptr_t wParam, intptr_t lParam, std::string text,
                          const std::atomic<bool>& abandon) = 0;
};

// The text of the TCP hand-off being handled, zero-terminated; null outside
// a handler. Only the owner's thread reads it.
extern const char* gpTCPBuffer;

}  // namespace kx
