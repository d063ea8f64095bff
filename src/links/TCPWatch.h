#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "LinkOwner.h"
#include "WakeFd.h"

namespace kx {

// Shared between a TCPSocket and its worker. The plain fields are written
// before the worker starts and only read by it afterwards.
struct TCPWatchInfo {
  LinkOwner* hWnd = nullptr;
  std::string pszIPAddress;
  uint16_t wPort = 0;
  std::string pszPassword;
  std::chrono::milliseconds nTimeOut{10000};
  std::chrono::milliseconds nRetryDelay{2000};
  std::chrono::milliseconds nRetryDelayMax{30000};
  bool lNotifyStatus = false;
  std::atomic<uint32_t> lStarted{0};
  std::atomic<bool> lStop{false};  // also the abandon flag of a hand-off
  std::atomic<bool> lAlive{false};
  std::atomic<bool> lHold{false};  // the owner cannot store more: no poll meanwhile
  WakeFd wake;  // signalled with lStop: ends every wait of the worker
};

// How often a held worker looks whether it may poll again.
inline constexpr std::chrono::milliseconds kHoldRecheck{50};

void TCPSocketWatchProc(TCPWatchInfo& info);

}  // namespace kx
