#pragma once
// The inside of Window, shared by the window kinds, the controls and the
// Qt widgets that host them; private to src/ui.
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "NotifyQueue.h"
#include "Window.h"

namespace kx {


// Implemented by the top-level Qt widget of each kind of window.
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  virtual QWidget* AsWidget() = 0;
  // The toolkit's ordinary close for this kind of window.
  virtual void FinishClose(int result) = 0;
};

// Link threads post wake-ups to `receiver` while the window lives; the
// window clears it under the lock before it goes.
struct WakeTarget {
  std::mutex mutex;
  QObject* receiver = nullptr;
};

// Posted to a window's top widget when notifications are queued.
QEvent::Type NotifyEventType();

struct Window::Impl {
  Impl(Window& self, Window* owner, Kind kind) : self(self), owner(owner), kind(kind) {}

  Window& self;
  Window* owner;
  Kind kind;
  DialogUnits units;
  Size designClient;  // the template's size in pixels
  WindowHost* host = nullptr;
  QPointer<QWidget> top;
  QWidget* client = nullptr;
  std::vector<Control*> controls;
  std::map<uint32_t, QTimer*> timers;
  std::unique_ptr<NotifyQueue> queue;
  std::shared_ptr<WakeTarget> wake = std::make_shared<WakeTarget>();
  bool closing = false;  // the ordinary close is under way
  bool inClose = false;  // the window's Close handler is running
  bool postInitDone = false;
  bool quitOnClose = false;
  int dialogResult = 0;

  // A close asked for by the toolkit (close box, Escape) or by EndDialog.
  void RequestClose();
  void FinishClose();
  void Deliver(const Event& event);
  void DrainNotifications();
  void LayoutControls();
  void EnsurePostInit();
  void StopTimers();
  void StopWakeups();
};

}  // namespace kx
