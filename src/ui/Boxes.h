#pragma once
#include <chrono>
#include <functional>

#include "Messages.h"

namespace kx {

// The toolkit's messages and questions: message boxes and the save dialog.
// InstallToolkitMessages makes them the program's Messages (base/Messages.h,
// whose short forms ErrorBox, YesNoBox, ... the program calls); call it once
// the application object exists. Without one, or when the UI thread does
// not take a box up in time, a box goes the headless way.
Messages& ToolkitMessages();
void InstallToolkitMessages();

// Runs `work` on the UI thread and waits for its end. From another thread
// the call is dropped (false) when the UI thread has not taken it up within
// the wait (20 s at start): a UI thread waiting for the caller must not
// hang the program.
bool RunOnUiThread(const std::function<void()>& work);
void UiThreadWaitSet(std::chrono::milliseconds wait);

}  // namespace kx
