#include "EventsWaiting.h"

namespace kx {

// Windows waits on sockets cannot include a descriptor of this kind; the
// waits there run the owner's events at their regular turns.
void SignalEventsWaiting() {}
int EventsWaitingFd() { return -1; }
void ClearEventsWaiting() {}

}  // namespace kx
