#pragma once
#include <memory>

namespace kx {

// The one application object of the user interface; create it first, on the
// thread that runs every window.
class UiApplication {
 public:
  UiApplication(int& argc, char** argv);
  ~UiApplication();
  UiApplication(const UiApplication&) = delete;
  UiApplication& operator=(const UiApplication&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Runs the event loop until a window marked to quit on close has closed.
// Returns at once when that happened before the loop started.
int RunEventLoop();

// Ends RunEventLoop; remembered when the loop is not running yet.
void RequestQuit();

// Handles every event already waiting and returns when none is left.
void ProcessPendingEvents();

}  // namespace kx
