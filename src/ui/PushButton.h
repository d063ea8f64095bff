#pragma once
#include <functional>

#include "Control.h"

namespace kx {

class PushButton : public Control {
 public:
  PushButton(Window& owner, int id, const Rect& templateRect, const std::string& caption);

  std::string Text() const override;
  bool SetText(const std::string& caption) override;

  // Runs on every click (by the operator, or by Click).
  void OnClick(std::function<void()> handler);
  // Presses the button as the operator would; nothing when it is disabled.
  void Click();

 private:
  std::function<void()> handler_;
};

}  // namespace kx
