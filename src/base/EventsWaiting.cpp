/*
 * Keeps one process-wide wake descriptor, made on first use; each call checks it is valid, so a
 * failed creation makes signalling and clearing do nothing and the query return -1.
 */
#include "EventsWaiting.h"

#include "WakeFd.h"

namespace kx {
namespace {
WakeFd& Wake() {
  static WakeFd wake;
  return wake;
}
}  // namespace

void SignalEventsWaiting() {
  if (Wake().valid()) Wake().Signal();
}

int EventsWaitingFd() { return Wake().valid() ? Wake().fd() : -1; }

void ClearEventsWaiting() {
  if (Wake().valid()) Wake().Drain();
}

}  // namespace kx
