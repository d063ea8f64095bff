#include "TCPWatch.h"

#include <algorithm>

#include "FdWait.h"
#include "LineSocket.h"
#include "TCPSocket.h"

namespace kx {

namespace {

void Status(const TCPWatchInfo& w, TcpStatus status, int err) {
  if (w.lNotifyStatus && w.hWnd) w.hWnd->PostNotify(WM_TCPSTATUS, static_cast<uintptr_t>(status), err);
}

// One connection: connect, log in, poll and hand over until the stop or
// the loss. Returns whether it got as far as a login.
struct Session {
  TCPWatchInfo& w;
  bool handedOver = false;

  bool Run() {
    LineSocket sock(w.wake.fd());
    sock.SetTimeOut(w.nTimeOut);
    if (!sock.Connect(w.pszIPAddress, w.wPort)) {
      if (!w.lStop) Status(w, TcpStatus::ConnectFailed, sock.LastError());
      return false;
    }
    const std::string login = SmdrLoginText(w.pszPassword);
    if (sock.SendLine(login) != login.size()) {
      if (!w.lStop) Status(w, TcpStatus::ConnectFailed, sock.LastError());
      return false;
    }
    Status(w, TcpStatus::Connected, 0);
    // The exchange's answer to the login, shown but never taken for a call:
    // an exchange that sends none would lose a record here on each login.
    std::string answer = sock.GetLine();
    if (w.lNotifyStatus && w.hWnd && !IsBlankLine(answer)) {
      // Queued with its text, without waiting for the owner to read it.
      static const std::atomic<bool> kNoWait{true};
      w.hWnd->SendNotify(WM_TCPLOGIN, 0, 0, std::move(answer), kNoWait);
    }
    while (!w.lStop && sock.Alive()) {
      // While the owner cannot store a line, the exchange keeps it.
      while (w.lHold && !w.lStop) WaitWake(w.wake.fd(), DeadlineAfter(kHoldRecheck));
      if (w.lStop) break;
      sock.SendLine("\r\n");
      std::string line = sock.GetLine();
      if (IsBlankLine(line)) continue;
      // Waits for the owner's handler, but not past a stop: an abandoned
      // hand-off stays queued and is handled later.
      if (w.hWnd) w.hWnd->SendNotify(WM_TCPDATA, 0, 0, std::move(line), w.lStop);
      handedOver = true;
    }
    if (!w.lStop) Status(w, TcpStatus::ConnectionLost, sock.LastError());
    return true;
  }
};

}  // namespace

void TCPSocketWatchProc(TCPWatchInfo& w) {
  w.lStarted = 1;
  auto pause = w.nRetryDelay;
  while (!w.lStop) {
    const auto began = SteadyClock::now();
    Session session{w};
    const bool loggedIn = session.Run();
    if (w.lStop) break;
    // A connection that worked for a while starts the pauses afresh; one the
    // exchange keeps refusing or dropping at once backs off further.
    if (loggedIn && (session.handedOver || SteadyClock::now() - began >= w.nRetryDelayMax)) pause = w.nRetryDelay;
    Status(w, TcpStatus::Retrying, static_cast<int>(pause.count()));
    WaitWake(w.wake.fd(), DeadlineAfter(pause));
    pause = std::min(pause * 2, std::max(w.nRetryDelayMax, w.nRetryDelay));
  }
  w.lAlive = false;
}

}  // namespace kx
