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
  // Makes the caption fit in the font in use: the label widens to the left,
  // no further than `leftLimit` (pixels in the window), keeping its right
  // edge; where that is not room enough its font is made smaller (down to 6
  // points). Call after its font is set.
  void FitText(int leftLimit);
};

// A frame around a group of controls, with an optional caption.
class GroupBox : public Control {
 public:
  GroupBox(Window& owner, int id, const Rect& templateRect, const std::string& caption = {});

  std::string Text() const override;
  bool SetText(const std::string& text) override;
};

}  // namespace kx
