// The watch thread on a communications port: WaitCommEvent with overlapped
// I/O, and the wake-up socket tied to an event so that a stop or the
// owner's read ends the wait.
#include "CommWatch.h"

#include <winsock2.h>

#include "TtyControl.h"

namespace kx {

namespace {

HANDLE Handle(int fd) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd)); }

constexpr DWORD kWatchRecheck = 1000;  // ms

int BytesWaiting(int fd) {
  int count = 0;
  return TtyInQueue(fd, count) == 0 ? count : -1;
}

}  // namespace

void CommWatchProc(CommWatchInfo& w) {
  const HANDLE port = Handle(w.hComm);
  const bool wantChars = (w.dwEventMask & EV_RXCHAR) && w.hWnd;
  bool untaken = false;  // a notification is out and the owner has not read since
  uint64_t readsAtPost = 0;

  auto post = [&] {
    readsAtPost = w.reads.load();
    w.hWnd->PostNotify(WM_COMMNOTIFY, 1, 0);
    untaken = true;
  };

  const WSAEVENT woken = ::WSACreateEvent();
  OVERLAPPED ov{};
  ov.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (woken == WSA_INVALID_EVENT || !ov.hEvent ||
      ::WSAEventSelect(static_cast<SOCKET>(w.wake->fd()), woken, FD_READ) != 0) {
    if (woken != WSA_INVALID_EVENT) ::WSACloseEvent(woken);
    if (ov.hEvent) ::CloseHandle(ov.hEvent);
    w.lDone.store(1);
    return;
  }
  auto takeWake = [&] {
    ::WSAResetEvent(woken);
    w.wake->Drain();  // the next datagram sets the event again
  };

  bool pending = false;  // a WaitCommEvent is under way
  DWORD events = 0;      // written by the system when that one ends: lives as long as `ov`
  while (!w.lStop.load()) {
    if (untaken) {
      // The port is left alone while a notification is untaken.
      const DWORD r = ::WaitForSingleObject(woken, static_cast<DWORD>(kCommRecheck.count()));
      if (r == WAIT_OBJECT_0) takeWake();
      if (w.lStop.load()) break;
      if (w.reads.load() != readsAtPost) {
        untaken = false;  // look at the port again at once
        continue;
      }
      if (r == WAIT_TIMEOUT) {
        const int waiting = BytesWaiting(w.hComm);
        if (waiting < 0) break;  // port gone
        if (waiting == 0) {
          untaken = false;  // purged meanwhile
          continue;
        }
        // The owner dropped it (busy with other data): ask again, unless it
        // is still queued or being handled.
        if (w.hWnd->Outstanding(WM_COMMNOTIFY) <= 0) post();
      }
      continue;
    }

    // Characters that came before the wait began raise no event: look first.
    const int waiting = BytesWaiting(w.hComm);
    if (waiting < 0) break;
    if (wantChars && waiting > 0) {
      post();
      continue;
    }
    if (!pending) {
      events = 0;
      ::ResetEvent(ov.hEvent);
      if (::WaitCommEvent(port, &events, &ov)) continue;  // at once: look at the queue
      if (::GetLastError() != ERROR_IO_PENDING) break;    // port gone
      pending = true;
      // Characters that came between the look and the start of the wait may
      // raise no event (Wine counts from the queue at the start): look again.
      continue;
    }
    // Not without end either: a missed event costs at most a second.
    HANDLE waits[2] = {ov.hEvent, woken};
    const DWORD r = ::WaitForMultipleObjects(2, waits, FALSE, kWatchRecheck);
    if (r == WAIT_TIMEOUT) continue;
    if (r == WAIT_OBJECT_0) {
      pending = false;
      DWORD ignored = 0;
      if (!::GetOverlappedResult(port, &ov, &ignored, FALSE)) {
        if (BytesWaiting(w.hComm) < 0) break;
        // The wait was ended without an event (a purge, a new mask): do not
        // spin on a driver that keeps ending it, look again a little later.
        if (::WaitForSingleObject(woken, static_cast<DWORD>(kCommRecheck.count())) == WAIT_OBJECT_0) takeWake();
      }
      continue;
    }
    if (r == WAIT_OBJECT_0 + 1) {
      takeWake();
      continue;
    }
    break;
  }
  if (pending) {
    // A new mask ends the wait under way; it must end before `ov` goes.
    ::SetCommMask(port, w.dwEventMask);
    DWORD ignored = 0;
    if (::WaitForSingleObject(ov.hEvent, 1000) != WAIT_OBJECT_0) ::CancelIoEx(port, &ov);
    ::GetOverlappedResult(port, &ov, &ignored, TRUE);
  }
  ::WSAEventSelect(static_cast<SOCKET>(w.wake->fd()), nullptr, 0);
  ::WSACloseEvent(woken);
  ::CloseHandle(ov.hEvent);
  w.lDone.store(1);
}

}  // namespace kx
