#pragma once
#include "Control.h"

namespace kx {

// A caption on the window. Shows its text as plain text, never as markup.
class Label : public Control {
 public:
  Label(Window& owner, int id, const Rect& templateRect, const std::string& caption = {},
        Align align = Align::Left);

  std::string Text() const override;
  bool SetText(const std::string& text) override;

  void SetAlignment(Align align);
  void SetTextColor(const Color& color);
  void SetBackground(const Color& color);
};

// A frame around a group of controls, with an optional caption.
class GroupBox : public Control {
 public:
  GroupBox(Window& owner, int id, const Rect& templateRect, const std::string& caption = {});

  std::string Text() const override;
  bool SetText(const std::string& text) override;
};

}  // namespace kx
