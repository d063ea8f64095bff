#pragma once
#include <functional>

namespace kx {

// Lets the window's pending events run while an HTTP request is under way, so
// the window stays responsive and timers and link notifications are handled
// meanwhile. The application installs its toolkit's event processing here;
// without a hook nothing runs. Set and called on the user-interface thread
// only. Returns the hook installed before.
std::function<void()> SetPendingEventsHook(std::function<void()> hook);

// Runs the installed hook, if any.
void RunPendingEventsHook();

}  // namespace kx
