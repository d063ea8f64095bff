#pragma once
#include <atomic>
#include <cstdint>
#include <string>

namespace kx {

// Window message numbers the links use to reach their owner.
inline constexpr uint32_t WM_COMMNOTIFY = 0x0044;
inline constexpr uint32_t WM_TCPDATA = 0x84E2;  // WM_APP + 0x04E2
inline constexpr uint32_t WM_TIMER = 0x0113;
// Optional, posted by the TCP link when asked to: wParam is a TcpStatus,
// lParam the system's error number behind a loss or a failed connect (or 0),
// or for Retrying the pause in milliseconds before the next connect.
inline constexpr uint32_t WM_TCPSTATUS = 0x84E3;  // WM_APP + 0x04E3
// Optional, sent by the TCP link when asked to: the exchange's answer to the
// login (in gpTCPBuffer while handled), which is not a call record.
inline constexpr uint32_t WM_TCPLOGIN = 0x84E4;  // WM_APP + 0x04E4

enum class TcpStatus : uintptr_t { Connected = 1, ConnectionLost = 2, ConnectFailed = 3, Retrying = 4 };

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

  // Number of notifications `msg` queued or being handled, or -1 when the
  // owner cannot tell. Lets a link repeat a notification the owner dropped
  // without piling up copies the owner still holds.
  virtual long Outstanding(uint32_t /*msg*/) const { return -1; }
};

// The text of the TCP hand-off being handled, with its length (a NUL from
// the exchange is data); null outside a handler. Only the owner's thread
// reads it.
extern const std::string* gpTCPBuffer;

}  // namespace kx
