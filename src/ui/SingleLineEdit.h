#pragma once
#include "Control.h"

namespace kx {

// A one-line edit. With a digit picture such as "99999" it takes up to that
// many digits and nothing else, and its value is a number; with the password
// style it hides what is typed.
class SingleLineEdit : public Control {
 public:
  SingleLineEdit(Window& owner, int id, const Rect& templateRect);

  std::string Text() const override;
  // With a picture, a text that does not fit it is refused and the field
  // left empty.
  bool SetText(const std::string& text) override;
  // With a picture: the number typed, 0 when empty. Else the text.
  ControlValue Value() const override;

  // Up to 18 "9"s, one per digit, or "" for no picture.
  void SetPicture(const std::string& picture);
  const std::string& Picture() const { return picture_; }
  void SetPassword(bool password);
  bool IsPassword() const;
  void SetReadOnly(bool readOnly);

 private:
  bool Fits(const std::string& text) const;
  std::string picture_;
};

}  // namespace kx
