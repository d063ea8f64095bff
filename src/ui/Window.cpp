/*
 * Builds each window as a Qt host widget around a client area, sized from the template in dialog
 * units; forms get a main window and other kinds a dialog. Impl is the state shared by hosts,
 * controls and callbacks. Timers and the notify queue both reach Dispatch through Deliver, and
 * closing goes RequestClose, then the virtual Close, then FinishClose, then the host. Flags stop
 * re-entry and keep PostInit from running twice. A wakeup receiver guarded by a mutex lets other
 * threads post events until the top widget or the window is destroyed.
 */
#include "Window.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLayout>
#include <algorithm>

#include "Control.h"
#include "EventLoop.h"
#include "NotifyQueue.h"
#include "QtBridge.h"
#include "WindowHosts.h"

namespace kx {

QEvent::Type NotifyEventType() {
  // Registered on first use, so every window shares one event type for queue wakeups.
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

Window::Window(Window* owner, Kind kind, Size templateSize)
    : impl_(std::make_unique<Impl>(*this, owner, kind)) {
  Impl& d = *impl_;
  d.units = DialogUnits::ForDialogFont();
  // This pixel size is the baseline that LayoutControls measures growth from.
  d.designClient = d.units.ToPixels(templateSize);
  if (kind == Kind::Form) {
    auto* form = new FormHost(d);
    d.client = new ClientArea(d, form);
    form->setCentralWidget(d.client);
    d.host = form;
  } else {
    auto* dialog = new DialogHost(d, owner ? owner->Widget() : nullptr, kind == Kind::Popup);
    d.client = new ClientArea(d, dialog);
    dialog->layout()->addWidget(d.client);
    d.host = dialog;
  }
  d.top = d.host->AsWidget();
  d.top->setFont(DialogFont());
  d.client->resize(d.designClient.width, d.designClient.height);
  d.top->resize(d.designClient.width, d.designClient.height);
  d.wake->receiver = d.top;
  // An owner that goes first takes this window's widgets with it: the
  // controls must not delete them again, nor link threads post to them.
  QObject::connect(d.top, &QObject::destroyed, [&d] {
    d.StopWakeups();
    // Clearing widget_ tells each control that its widget is gone.
    for (Control* c : d.controls) c->widget_ = nullptr;
  });
}

Window::~Window() {
  Impl& d = *impl_;
  d.StopWakeups();
  d.queue.reset();
  d.timers.clear();
  // Deleting top also deletes the client area and the widgets and timers parented to it. The
  // destroyed handler runs during this delete, while impl_ still exists.
  delete d.top.data();  // with it the widgets of controls that outlive us
}

void Window::Dispatch(const Event&) {}

void Window::Close() { impl_->FinishClose(); }

void Window::PostInit() {}

void Window::Show() {
  impl_->EnsurePostInit();
  impl_->top->show();
}

void Window::Hide() { impl_->top->hide(); }

bool Window::IsVisible() const { return impl_->top->isVisible(); }

void Window::Destroy() {
  impl_->StopTimers();
  impl_->top->hide();
}

void Window::SetCaption(const std::string& caption) { impl_->top->setWindowTitle(ToQt(caption)); }

std::string Window::Caption() const { return FromQt(impl_->top->windowTitle()); }

bool Window::SetIcon(const std::string& imageFile) {
  const QIcon icon(ToQt(imageFile));
  if (icon.isNull() || icon.availableSizes().isEmpty()) return false;
  impl_->top->setWindowIcon(icon);
  return true;
}

void Window::RegisterTimer(uint32_t id, int milliseconds) {
  Impl& d = *impl_;
  // operator[] inserts a null slot for a new id. A repeated id restarts the same timer with the
  // new interval.
  QTimer*& timer = d.timers[id];
  if (!timer) {
    timer = new QTimer(d.top);
    // Each tick reaches Dispatch as WM_TIMER, with the timer id in wParam.
    QObject::connect(timer, &QTimer::timeout, timer, [&d, id] { d.Deliver(Event{WM_TIMER, id, 0}); });
  }
  // The system's floor for window timers; 0 would spin.
  timer->start(std::max(milliseconds, 10));
}

void Window::KillTimer(uint32_t id) {
  auto it = impl_->timers.find(id);
  if (it == impl_->timers.end()) return;
  // Later: a tick's own Dispatch may be what kills the timer.
  it->second->stop();
  it->second->deleteLater();
  impl_->timers.erase(it);
}

bool Window::HasTimer(uint32_t id) const { return impl_->timers.count(id) != 0; }

LinkOwner& Window::Handle() {
  Impl& d = *impl_;
  // The queue and its wakeup are made on the first call. The wakeup copies d.wake rather than
  // capturing d, and reads receiver under its mutex, so a wakeup after StopWakeups posts nothing.
  if (!d.queue) {
    d.queue = std::make_unique<NotifyQueue>(
        [&d](uint32_t msg, uintptr_t wParam, intptr_t lParam) { d.Deliver(Event{msg, wParam, lParam}); });
    d.queue->SetWakeup([wake = d.wake] {
      std::lock_guard lock(wake->mutex);
      if (wake->receiver) QCoreApplication::postEvent(wake->receiver, new QEvent(NotifyEventType()));
    });
  }
  return *d.queue;
}

const DialogUnits& Window::Units() const { return impl_->units; }

Size Window::ClientSize() const { return Size{impl_->client->width(), impl_->client->height()}; }

Window* Window::Owner() const { return impl_->owner; }

QWidget* Window::Widget() const { return impl_->top; }

QWidget* Window::ClientWidget() const { return impl_->client; }

void Window::Attach(Control* control) { impl_->controls.push_back(control); }

void Window::Detach(Control* control) { std::erase(impl_->controls, control); }

void Window::Impl::RequestClose() {
  // closing blocks a request made while FinishClose runs, and inClose blocks one made from inside
  // Close.
  if (closing || inClose) return;
  inClose = true;
  self.Close();
  inClose = false;
}

void Window::Impl::FinishClose() {
  if (closing) return;
  closing = true;
  StopTimers();
  host->FinishClose(dialogResult);
  // Reset so the window can be closed again after a later Show.
  closing = false;
  // Quit is requested only after the host has finished closing.
  if (kind == Kind::Form && quitOnClose) RequestQuit();
}

void Window::Impl::Deliver(const Event& event) { self.Dispatch(event); }

void Window::Impl::DrainNotifications() {
  if (queue) queue->DispatchPending();
}

void Window::Impl::LayoutControls() {
  // Example: a client 40 pixels wider than designed and no taller passes (40, 0) to every control.
  const int grownWidth = client->width() - designClient.width;
  const int grownHeight = client->height() - designClient.height;
  for (Control* c : controls) c->Relayout(grownWidth, grownHeight);
}

void Window::Impl::EnsurePostInit() {
  if (postInitDone) return;
  postInitDone = true;
  self.PostInit();
}

void Window::Impl::StopWakeups() {
  std::lock_guard lock(wake->mutex);
  // Clearing receiver under the mutex means a wakeup that is already posting finishes first, and
  // any later wakeup sees null.
  wake->receiver = nullptr;
}

void Window::Impl::StopTimers() {
  for (auto& [id, timer] : timers) {
    timer->stop();
    // deleteLater rather than delete, as in KillTimer, because a tick's own Dispatch may be what
    // stops the timers.
    timer->deleteLater();
  }
  timers.clear();
}

}  // namespace kx
