/*
 * Runs a callback from a QTimer held behind a pointer to its implementation. The timer repeats
 * until Stop or destruction, and any period under 10 ms is raised to 10.
 */
#include "CallbackTimer.h"

#include <QTimer>

namespace kx {

struct CallbackTimer::Impl {
  QTimer timer;
  std::function<void()> callback;
};

CallbackTimer::CallbackTimer(int milliseconds, std::function<void()> callback)
    : impl_(std::make_unique<Impl>()) {
  impl_->callback = std::move(callback);
  // The timer itself is the context, so the connection ends when the timer is destroyed.
  QObject::connect(&impl_->timer, &QTimer::timeout, &impl_->timer, [d = impl_.get()] { d->callback(); });
  impl_->timer.start(std::max(milliseconds, 10));
}

CallbackTimer::~CallbackTimer() = default;

void CallbackTimer::Stop() { impl_->timer.stop(); }

bool CallbackTimer::IsActive() const { return impl_->timer.isActive(); }

}  // namespace kx
