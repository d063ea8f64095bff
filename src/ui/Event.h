#pragma once
#include <cstdint>

#include "LinkOwner.h"  // the message numbers: WM_TIMER, WM_COMMNOTIFY, WM_TCPDATA

namespace kx {

// One window event as a window's Dispatch sees it.
struct Event {
  uint32_t msg = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

}  // namespace kx
