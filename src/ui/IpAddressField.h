#pragma once
#include <optional>

#include "Control.h"

namespace kx {

// A field for an IPv4 address: four numbers 0 to 255. Its text is empty
// when the field is blank, else the four numbers joined by dots (a number
// left out counts as 0).
class IpAddressField : public Control {
 public:
  IpAddressField(Window& owner, int id, const Rect& templateRect);

  std::string Text() const override;
  // "" blanks the field. A text that is not four dot-separated numbers
  // 0 to 255 is refused: the field is left blank and the result is false.
  bool SetText(const std::string& text) override;

  // What the operator sees, as typed.
  std::string Typed() const;
  // The four numbers of `text`, or nothing when it is no IPv4 address.
  static std::optional<std::string> Normalized(const std::string& text);
};

}  // namespace kx
