#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "UniqueFd.h"

namespace kx::demo {

// A listening TCP socket on 127.0.0.1; port 0 takes any free port. Throws
// std::system_error when the port cannot be had.
UniqueFd ListenLocal(uint16_t port, uint16_t& bound);

// Writes all of `bytes` (a closed peer gives false, never SIGPIPE).
bool SendAll(int fd, std::string_view bytes);

// Waits until `fd` or `wakeFd` (when >= 0) is readable or the time is up.
// True when `fd` is readable.
bool WaitReadable(int fd, int wakeFd, std::chrono::milliseconds timeout);

}  // namespace kx::demo
