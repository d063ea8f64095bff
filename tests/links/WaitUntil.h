#pragma once
#include <chrono>
#include <thread>

namespace kx::test {

// Polls `done` until it holds or `timeout` passes; true when it held. For
// states with no event to wait on (a driver's queue, a thread's end).
template <class Pred>
bool WaitUntil(Pred done, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace kx::test
