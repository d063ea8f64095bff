/*
 * Plain font, colour and alignment values, which QtBridge turns into Qt types.
 */
#pragma once
#include <cstdint>
#include <string>

namespace kx {

struct Font {
  std::string family;
  int points = 8;
  bool bold = false;
  bool operator==(const Font&) const = default;
};

struct Color {
  // Each channel runs from 0 to 255; the default colour is black.
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const Color&) const = default;
};

enum class Align { Left, Center, Right };

}  // namespace kx
