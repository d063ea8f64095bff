#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "UniqueFd.h"

namespace kx {

// A listening TCP socket on 127.0.0.1 for the demo peers and the test
// stand-ins; port 0 takes any free port. Throws std::system_error when the
// port cannot be had.
UniqueFd ListenLocal(uint16_t port, uint16_t& bound, int backlog = 16);

// Writes all of `bytes` (a closed peer gives false, never SIGPIPE).
bool SendAll(int fd, std::string_view bytes);

}  // namespace kx
