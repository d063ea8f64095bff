#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include "LinkOwner.h"
#include "WakeFd.h"

namespace kx {

inline constexpr uint32_t EV_RXCHAR = 0x0001;

// Shared between a Serial and its watch thread. The first three fields are
// written before the thread starts and only read afterwards.
struct CommWatchInfo {
  int hComm = -1;
  LinkOwner* hWnd = nullptr;
  uint32_t dwEventMask = 0;
  std::atomic<uint32_t> lStop{0};
  std::atomic<uint32_t> lDone{0};
  // Bumped by every read of the owner: the notification was taken up.
  std::atomic<uint64_t> reads{0};
  // Wakes the thread for a stop or after a read.
  std::unique_ptr<WakeFd> wake;
};

// How long a notification may stay untaken while bytes wait in the driver
// before the thread asks whether it was dropped and, if so, repeats it.
inline constexpr std::chrono::milliseconds kCommRecheck{250};

// The watch thread: posts WM_COMMNOTIFY (wParam 1, lParam 0) to the owner
// when characters wait in the driver, one notification at a time: the next
// comes when the owner has read (at once if bytes are still waiting) or when
// an untaken notification turns out to have been dropped. Ends on lStop, or
// by itself when the line hangs up or the wait fails.
void CommWatchProc(CommWatchInfo& info);

}  // namespace kx
