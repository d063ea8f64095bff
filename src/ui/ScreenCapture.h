#pragma once
#include <memory>
#include <string>

namespace kx {

// A picture taken from the screen.
class ScreenImage {
 public:
  ScreenImage();
  ~ScreenImage();
  ScreenImage(ScreenImage&&) noexcept;
  ScreenImage& operator=(ScreenImage&&) noexcept;

  bool IsNull() const;
  int Width() const;
  int Height() const;
  // Writes the picture as a JPEG file; false when that failed.
  bool SaveJpeg(const std::string& path) const;

  struct Impl;

 private:
  friend ScreenImage CaptureScreen(int, int, int, int);
  std::unique_ptr<Impl> impl_;
};

// The rectangle from (left, top) to (right, bottom) of the screen. A
// negative left or top is 0; a right or bottom of 0 or beyond the screen is
// the screen's edge, so (0, 0, 0, 0) is the whole screen. Null when there is
// no screen or the rectangle is empty.
ScreenImage CaptureScreen(int left, int top, int right, int bottom);

}  // namespace kx
