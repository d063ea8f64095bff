#pragma once
#include <memory>
#include <string>

class QStatusBar;

namespace kx {

// The status bar of a form window: a message on the left, a clock on the
// right that shows the current time.
class StatusBar {
 public:
  explicit StatusBar(QStatusBar* bar);
  ~StatusBar();
  StatusBar(const StatusBar&) = delete;
  StatusBar& operator=(const StatusBar&) = delete;

  void SetMessage(const std::string& text);
  std::string Message() const;
  // What the clock shows now, "hh:mm:ss".
  std::string ClockText() const;

  QStatusBar* Widget() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kx
