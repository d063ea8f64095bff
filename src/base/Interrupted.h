#pragma once
#include <cerrno>
#include <type_traits>

namespace kx {

// Calls `call` until it is not interrupted by a signal: a failure (-1 or a
// null pointer) with EINTR is tried again, anything else is returned with
// errno as the call left it. Never wrap close() in this (Linux releases the
// descriptor even when close reports EINTR) nor connect() (use ConnectFd).
template <class Call>
auto RetryOnSignal(Call&& call) {
  for (;;) {
    auto result = call();
    bool failed;
    if constexpr (std::is_pointer_v<decltype(result)>)
      failed = result == nullptr;
    else
      failed = result < 0;
    if (!failed || errno != EINTR) return result;
  }
}

}  // namespace kx
