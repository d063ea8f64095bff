/*
 * Takes a picture of the primary screen. CaptureScreen clamps the rectangle to the screen, grabs
 * it, and only after that gives the result an Impl holding the image. A ScreenImage with no Impl,
 * or with an empty image, reads as null with size 0.
 */
#include "ScreenCapture.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

namespace kx {

struct ScreenImage::Impl {
  QImage image;
};

ScreenImage::ScreenImage() = default;
ScreenImage::~ScreenImage() = default;
ScreenImage::ScreenImage(ScreenImage&&) noexcept = default;
ScreenImage& ScreenImage::operator=(ScreenImage&&) noexcept = default;

bool ScreenImage::IsNull() const { return !impl_ || impl_->image.isNull(); }
int ScreenImage::Width() const { return IsNull() ? 0 : impl_->image.width(); }
int ScreenImage::Height() const { return IsNull() ? 0 : impl_->image.height(); }

bool ScreenImage::SaveJpeg(const std::string& path) const {
  if (IsNull()) return false;
  // decodeName turns the path's bytes into a QString using the local file-name encoding.
  return impl_->image.save(QFile::decodeName(path.c_str()), "JPEG");
}

ScreenImage CaptureScreen(int left, int top, int right, int bottom) {
  ScreenImage shot;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return shot;
  const QSize size = screen->size();
  left = std::max(left, 0);
  top = std::max(top, 0);
  // Example: on a 1920x1080 screen, (-5, 10, 0, 2000) becomes (0, 10, 1920, 1080).
  if (right <= 0 || right > size.width()) right = size.width();
  if (bottom <= 0 || bottom > size.height()) bottom = size.height();
  // A left at or past the clamped right, or a top at or past the clamped bottom, leaves nothing to
  // grab.
  if (right <= left || bottom <= top) return shot;
  const QPixmap pixels = screen->grabWindow(0, left, top, right - left, bottom - top);
  if (pixels.isNull()) return shot;
  shot.impl_ = std::make_unique<ScreenImage::Impl>();
  shot.impl_->image = pixels.toImage();
  return shot;
}

}  // namespace kx
