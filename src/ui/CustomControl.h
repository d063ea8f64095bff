#pragma once
#include "Control.h"

namespace kx {

// An area of the window that hosts a widget of another layer, such as a
// grid, filling it.
class CustomControl : public Control {
 public:
  CustomControl(Window& owner, int id, const Rect& templateRect);

  // The area becomes the widget's parent: the widget goes with the area
  // unless it is deleted first. A widget hosted before is released to the caller.
  void Host(QWidget* child);
  QWidget* Hosted() const;

  std::string Text() const override { return {}; }
  bool SetText(const std::string&) override { return false; }
  ControlValue Value() const override { return {}; }
  bool SetValue(const ControlValue&) override { return false; }
};

}  // namespace kx
