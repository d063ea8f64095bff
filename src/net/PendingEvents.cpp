#include "PendingEvents.h"

#include <utility>

namespace kx {

namespace {
std::function<void()>& Hook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

std::function<void()> SetPendingEventsHook(std::function<void()> hook) {
  return std::exchange(Hook(), std::move(hook));
}

void RunPendingEventsHook() {
  // A copy, so a hook that replaces itself while it runs stays alive.
  if (auto hook = Hook()) hook();
}

}  // namespace kx
