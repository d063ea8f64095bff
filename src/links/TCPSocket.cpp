/*
 * Runs the owner-thread side of the TCP link. StartListen copies the public settings into the
 * shared TCPWatchInfo, starts TCPSocketWatchProc, and spins until the worker sets lStarted.
 * DisableEvents sets lStop, signals the wake object and joins. lRunning_ records whether the
 * worker was alive right after its start.
 */
#include "TCPSocket.h"

#include <system_error>
#include <thread>

#include "TCPWatch.h"

namespace kx {

// The password "x" gives "SMDR\r\nx\r\n".
std::string SmdrLoginText(const std::string& password) { return "SMDR\r\n" + password + "\r\n"; }

bool IsBlankLine(const std::string& line) {
  // An empty line counts as blank.
  return line.find_first_not_of(" \t\r\n") == std::string::npos;
}

const char* TcpStatusText(TcpStatus status) {
  switch (status) {
    case TcpStatus::Connected: return "connected";
    case TcpStatus::ConnectionLost: return "connection lost";
    case TcpStatus::ConnectFailed: return "connect failed";
    case TcpStatus::Retrying: return "retrying";
  }
  // A value outside the enumeration gives an empty text.
  return "";
}

TCPSocket::TCPSocket(LinkOwner* owner) : oOwner_(owner), watch_(std::make_unique<TCPWatchInfo>()) {
  watch_->hWnd = owner;
}

TCPSocket::~TCPSocket() { DisableEvents(); }

bool TCPSocket::EnableEvents() {
  if (!lRunning_) StartListen();
  return lRunning_;
}

void TCPSocket::StartListen() {
  TCPWatchInfo& w = *watch_;
  // A live worker is kept; a finished but unjoined one is joined first, because assigning to a
  // joinable std::thread terminates.
  if (hThread_.joinable() && w.lAlive) {
    lRunning_ = true;
    return;
  }
  if (hThread_.joinable()) hThread_.join();
  // Without a valid wake object, no worker is started.
  if (!w.wake.valid()) {
    lRunning_ = false;
    return;
  }
  w.wake.Drain();
  w.hWnd = oOwner_;
  // Settings are copied at every start, so edits take effect only at the next start.
  w.pszIPAddress = cIPAddress;
  w.wPort = wPort;
  w.pszPassword = cPassword;
  w.nTimeOut = nTimeOut;
  w.nRetryDelay = nRetryDelay;
  w.nRetryDelayMax = nRetryDelayMax;
  w.lNotifyStatus = lNotifyStatus;
  w.lStarted = 0;
  w.lStop = false;
  w.lAlive = true;
  try {
    hThread_ = std::thread(TCPSocketWatchProc, std::ref(w));
  } catch (const std::system_error&) {
    w.lAlive = false;
    lRunning_ = false;
    return;
  }
  // Not lStarted.wait(): the MinGW runtime's atomic wait can miss the
  // notify, and the thread is running within a few microseconds anyway.
  while (w.lStarted.load() == 0) std::this_thread::yield();
  // False if the worker had already ended by this point.
  lRunning_ = w.lAlive;
}

void TCPSocket::Hold(bool hold) { watch_->lHold = hold; }

bool TCPSocket::DisableEvents() {
  if (hThread_.joinable()) {
    // The stop flag is set before the signal so the woken worker sees it.
    watch_->lStop = true;
    watch_->wake.Signal();
    WaitThreadExit();
  }
  lRunning_ = false;
  return true;
}

void TCPSocket::WaitThreadExit() {
  if (hThread_.joinable()) hThread_.join();
}

}  // namespace kx
