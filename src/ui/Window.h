#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "DialogUnits.h"
#include "Event.h"
#include "Geometry.h"

class QWidget;

namespace kx {

class Control;
class LinkOwner;

// A top-level window whose controls sit at template rectangles in dialog
// units. Everything here runs on the user-interface thread, except the
// notifications that link threads queue on Handle().
class Window {
 public:
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Receives every window event: timer ticks (WM_TIMER, the id in wParam)
  // and the notifications queued on Handle(). The ordinary handling, which
  // an override passes the event on to, does nothing.
  virtual void Dispatch(const Event& event);
  // Runs on every way of closing: the close box, Escape in a dialog,
  // EndDialog, a direct call. The ordinary close is this base version; an
  // override that does not call it keeps the window open.
  virtual void Close();
  // Runs once, just before the window is first shown.
  virtual void PostInit();

  void Show();
  void Hide();
  bool IsVisible() const;
  // Takes the window off the screen without running Close.
  void Destroy();

  void SetCaption(const std::string& caption);
  std::string Caption() const;
  // Large and small icon from an image file; false when it cannot be read.
  bool SetIcon(const std::string& imageFile);

  // A tick every `milliseconds` reaches Dispatch as WM_TIMER with `id` in
  // wParam until KillTimer. Registering an id again restarts it.
  void RegisterTimer(uint32_t id, int milliseconds);
  void KillTimer(uint32_t id);
  bool HasTimer(uint32_t id) const;

  // Where link threads post or send their notifications; each reaches
  // Dispatch on this window's thread, in the order sent.
  LinkOwner& Handle();

  const DialogUnits& Units() const;
  // The area the controls live in, in pixels.
  Size ClientSize() const;
  Window* Owner() const;

  // The Qt side, for widgets of other layers and for tests.
  QWidget* Widget() const;
  QWidget* ClientWidget() const;

  struct Impl;

 protected:
  enum class Kind { Form, Dialog, Popup };
  Window(Window* owner, Kind kind, Size templateSize);
  Impl& impl() const { return *impl_; }

 private:
  friend class Control;
  void Attach(Control* control);
  void Detach(Control* control);

  std::unique_ptr<Impl> impl_;
};

}  // namespace kx
