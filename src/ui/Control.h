#pragma once
#include <string>

#include "ControlValue.h"
#include "Geometry.h"
#include "Style.h"
#include "Window.h"

class QWidget;

namespace kx {

// A control of a window, created at its template id and rectangle (dialog
// units). The control owns its widget; the window must outlive it, which a
// control held as a member of its window does.
class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  int Id() const { return id_; }
  Window& Owner() const { return owner_; }

  virtual std::string Text() const = 0;
  // False when the control refuses the text (its content then says what it kept).
  virtual bool SetText(const std::string& text) = 0;
  // The text unless the control says otherwise.
  virtual ControlValue Value() const;
  // A number is shown as its digits, none as empty.
  virtual bool SetValue(const ControlValue& value);

  void Enable();
  void Disable();
  bool IsEnabled() const;
  void SetFocus();
  bool HasFocus() const;
  void Show();
  void Hide();
  bool IsVisible() const;
  void SetFont(const Font& font);

  // The window edges this control follows when the window is resized.
  void SetAnchor(Anchor anchor);
  Anchor GetAnchor() const { return anchor_; }
  // Position and size now, in pixels within the window's client area.
  Rect Geometry() const;

  QWidget* Widget() const;

 protected:
  // `widget` is adopted as a child of the window's client area.
  Control(Window& owner, int id, const Rect& templateRect, QWidget* widget);
  // Where the control stands at the window's template size, in pixels;
  // resizing the window moves it from there by its anchors.
  Rect DesignRect() const { return designPx_; }
  void SetDesignRect(const Rect& px);

 private:
  friend class Window;
  friend struct Window::Impl;
  // The client area is `grownWidth` wider and `grownHeight` taller than the template.
  void Relayout(int grownWidth, int grownHeight);

  Window& owner_;
  int id_;
  Rect designPx_;
  Anchor anchor_ = kAnchorTopLeft;
  QWidget* widget_;  // null once the window has gone
};

}  // namespace kx
