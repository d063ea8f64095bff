#pragma once
#include <cstddef>

#include "UniqueFd.h"

namespace kx::test {

// What the exchange stand-in needs of the system's sockets.
struct StandInReady {
  bool wake = false, listen = false, client = false;
};
// Waits until one of the descriptors is readable (`clientFd` may be -1);
// false when the wait itself fails.
bool WaitStandIn(int wakeFd, int listenFd, int clientFd, StandInReady& ready);
UniqueFd AcceptStandIn(int listenFd);
// Bytes received, 0 when nothing is there now, -1 when the peer closed or failed.
long ReceiveStandIn(int fd, char* buffer, std::size_t size);

}  // namespace kx::test
