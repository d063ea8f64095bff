/*
 * Keeps one replaceable callback that shows port messages, and falls back to standard error when
 * none is set.
 */
#include "PortMessageBox.h"

#include <cstdio>
#include <mutex>

namespace kx {

namespace {
std::mutex gBoxMutex;
PortMessageBoxFn gBox;
}  // namespace

void SetPortMessageBox(PortMessageBoxFn box) {
  std::lock_guard lock(gBoxMutex);
  gBox = std::move(box);
}

void ShowPortMessageBox(const std::string& text, const std::string& caption) {
  PortMessageBoxFn box;
  {
    std::lock_guard lock(gBoxMutex);
    // The callback is copied under the lock and called outside it, so a box that blocks or sets a
    // new box cannot deadlock.
    box = gBox;
  }
  if (box) {
    box(text, caption);
    return;
  }
  // Without a caption, only the text is printed.
  if (caption.empty())
    std::fprintf(stderr, "%s\n", text.c_str());
  else
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
}

}  // namespace kx
