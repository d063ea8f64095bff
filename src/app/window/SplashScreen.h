#pragma once
#include <memory>

#include "DialogWindow.h"
#include "Label.h"

namespace kx {

// The borderless window shown for about a second at start-up, above the
// main window, with the program's name and release.
class SplashScreen : public DialogWindow {
 public:
  static constexpr Size kTemplateSize{380, 172};

  explicit SplashScreen(Window* owner = nullptr);
  ~SplashScreen() override;

  // Shows it topmost and centred, lets pending events run (so it is drawn)
  // and returns; it goes by itself a second later.
  void Show();
  void Timer() override;

 private:
  std::unique_ptr<Label> oDCName;
  std::unique_ptr<Label> oDCRelease;
};

}  // namespace kx
