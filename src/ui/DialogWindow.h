#pragma once
#include "Window.h"

namespace kx {

// A dialog window built from a template: modal with an owner, or modeless;
// framed, or a borderless pop-up without title bar.
class DialogWindow : public Window {
 public:
  enum class Style { Framed, Popup };

  DialogWindow(Window* owner, Size templateSize, Style style = Style::Framed);
  ~DialogWindow() override;

  // Shows the dialog and blocks until it ends; returns the result given to
  // EndDialog, 0 when it ended another way.
  int ShowModal();
  bool IsModal() const;
  // Ends the dialog through Close, like every other way of closing.
  void EndDialog(int result = 0);

  // Keeps the dialog above other windows, without moving or resizing it.
  void SetTopmost();
  void CenterOnScreen();

  // Timer() runs once, `seconds` after this call.
  void StartOneShotTimer(int seconds);
  virtual void Timer();
};

}  // namespace kx
