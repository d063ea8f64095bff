#pragma once
#include "Control.h"

namespace kx {

// A read-only text of several lines with both scroll bars.
class MultiLineEdit : public Control {
 public:
  MultiLineEdit(Window& owner, int id, const Rect& templateRect);

  // Lines as shown, separated by "\n".
  std::string Text() const override;
  // "\r\n", "\r" and "\n" all end a line.
  bool SetText(const std::string& text) override;
  void SetBackground(const Color& color);
};

}  // namespace kx
