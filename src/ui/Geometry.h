#pragma once
#include <cstdint>

namespace kx {

// A rectangle: position and size, in dialog units or pixels as the caller says.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

// The window edges a control keeps its distance to when the window is
// resized. Left and right together stretch it; right alone moves it along.
enum class Anchor : uint8_t { Left = 1, Top = 2, Right = 4, Bottom = 8 };

constexpr Anchor operator|(Anchor a, Anchor b) {
  return static_cast<Anchor>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool HasAnchor(Anchor set, Anchor edge) {
  return (static_cast<uint8_t>(set) & static_cast<uint8_t>(edge)) != 0;
}

inline constexpr Anchor kAnchorTopLeft = Anchor::Left | Anchor::Top;
inline constexpr Anchor kAnchorAll = Anchor::Left | Anchor::Top | Anchor::Right | Anchor::Bottom;

}  // namespace kx
