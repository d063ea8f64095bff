#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "FdWait.h"
#include "UniqueFd.h"

namespace kx {

// The system's side of a TCP client stream; failures come back as errno
// numbers on every system.

// Connects a non-blocking socket with keep-alive to the numeric address,
// waiting until `deadline` or until `cancelFd` turns readable. 0 or errno:
// EINVAL for an address that is not numeric, ETIMEDOUT, ECANCELED.
int ConnectStream(const std::string& address, uint16_t port, int cancelFd, SteadyClock::time_point deadline,
                  UniqueFd& out);
// Bytes sent or received (0 from ReceiveSome: the peer closed), or -1 with
// errno set (EAGAIN: nothing could move now). Sending never raises SIGPIPE.
long SendSome(int fd, std::string_view data);
long ReceiveSome(int fd, char* buffer, std::size_t size);
WaitResult WaitReadable(int fd, int cancelFd, SteadyClock::time_point deadline);
WaitResult WaitWritable(int fd, int cancelFd, SteadyClock::time_point deadline);

}  // namespace kx
