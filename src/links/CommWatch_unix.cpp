#include "CommWatch.h"

#include <poll.h>

#include <cerrno>

#include "Interrupted.h"
#include "TtyControl.h"

namespace kx {

namespace {

int BytesWaiting(int fd) {
  int count = 0;
  return TtyInQueue(fd, count) == 0 ? count : 0;
}

}  // namespace

void CommWatchProc(CommWatchInfo& w) {
  const bool wantChars = (w.dwEventMask & EV_RXCHAR) && w.hWnd;
  bool untaken = false;  // a notification is out and the owner has not read since
  uint64_t readsAtPost = 0;

  auto post = [&] {
    readsAtPost = w.reads.load();
    w.hWnd->PostNotify(WM_COMMNOTIFY, 1, 0);
    untaken = true;
  };

  while (!w.lStop.load()) {
    // While a notification is untaken the driver is left alone: polling it
    // would only report the same waiting bytes again and again.
    pollfd fds[2] = {{w.wake->fd(), POLLIN, 0}, {w.hComm, POLLIN, 0}};
    const nfds_t count = (wantChars && !untaken) ? 2 : 1;
    const int timeout = untaken ? static_cast<int>(kCommRecheck.count()) : -1;
    const int rc = RetryOnSignal([&] { return ::poll(fds, count, timeout); });
    if (rc < 0) break;
    if (fds[0].revents) w.wake->Drain();
    if (w.lStop.load()) break;

    if (untaken) {
      if (w.reads.load() != readsAtPost) {
        untaken = false;  // look at the driver again at once
        continue;
      }
      if (rc == 0) {
        if (BytesWaiting(w.hComm) <= 0) {
          untaken = false;  // purged meanwhile
          continue;
        }
        // The owner dropped it (busy with other data): ask again, unless it
        // is still queued or being handled.
        if (w.hWnd->Outstanding(WM_COMMNOTIFY) <= 0) post();
      }
      continue;
    }

    if (count == 2 && fds[1].revents) {
      const short rev = fds[1].revents;
      const bool broken = rev & (POLLHUP | POLLERR | POLLNVAL);
      if (!(rev & POLLIN) || (broken && BytesWaiting(w.hComm) <= 0)) break;  // line gone
      post();
    }
  }
  w.lDone.store(1);
}

}  // namespace kx
