#pragma once
#include <memory>

#include "Window.h"

namespace kx {

class StatusBar;

// A resizable top-level data-entry window built from a template.
class FormWindow : public Window {
 public:
  FormWindow(Window* owner, Size templateSize);
  ~FormWindow() override;

  // When set, closing this window ends RunEventLoop.
  void SetQuitOnClose(bool quit);
  bool QuitOnClose() const;

  // Shows the status bar, with its clock, below the client area; the same
  // bar on later calls.
  StatusBar& ShowStatusBar();
  // Null until ShowStatusBar.
  StatusBar* GetStatusBar() const { return statusBar_.get(); }

 private:
  std::unique_ptr<StatusBar> statusBar_;
};

}  // namespace kx
