/*
 * Base of window controls. It converts the template rectangle from dialog units to pixels once,
 * into designPx_, moves the widget into the owner's client area, and registers with the owner.
 * Relayout always starts from designPx_ and applies the anchors to the client area's growth over
 * the template size, so repeated resizes never pile up rounding. The constructor, SetAnchor and
 * SetDesignRect each apply it at once.
 */
#include "Control.h"

#include <QWidget>

#include "QtBridge.h"
#include "WindowImpl.h"

namespace kx {

Control::Control(Window& owner, int id, const Rect& templateRect, QWidget* widget)
    : owner_(owner), id_(id), designPx_(owner.Units().ToPixels(templateRect)), widget_(widget) {
  widget_->setParent(owner.ClientWidget());
  widget_->setGeometry(ToQt(designPx_));
  widget_->show();
  owner_.Attach(this);
  // A control created after the window was resized takes its place at once.
  const Size now = owner_.ClientSize();
  const Size design = owner_.impl().designClient;
  // Skipped at template size, where the design rectangle already stands.
  if (now != design) Relayout(now.width - design.width, now.height - design.height);
}

Control::~Control() {
  owner_.Detach(this);
  // Deleting a null pointer does nothing, so this holds after the window has gone too.
  delete widget_;
}

ControlValue Control::Value() const { return ControlValue(Text()); }

bool Control::SetValue(const ControlValue& value) {
  // A number is shown as its decimal digits, so 9600 becomes "9600". Text and none both go through
  // AsText, and none gives "".
  if (value.IsNumber()) return SetText(std::to_string(value.AsNumber()));
  return SetText(value.AsText());
}

void Control::Enable() { widget_->setEnabled(true); }
void Control::Disable() { widget_->setEnabled(false); }
bool Control::IsEnabled() const { return widget_->isEnabled(); }
void Control::SetFocus() { widget_->setFocus(Qt::OtherFocusReason); }
bool Control::HasFocus() const { return widget_->hasFocus(); }
void Control::Show() { widget_->show(); }
void Control::Hide() { widget_->hide(); }
// isHidden reports the control's own show and hide state, even while its window is not on screen.
bool Control::IsVisible() const { return !widget_->isHidden(); }
void Control::SetFont(const Font& font) { widget_->setFont(ToQt(font)); }

void Control::SetAnchor(Anchor anchor) {
  anchor_ = anchor;
  const Size now = owner_.ClientSize();
  const Size design = owner_.impl().designClient;
  Relayout(now.width - design.width, now.height - design.height);
}

void Control::SetDesignRect(const Rect& px) {
  designPx_ = px;
  const Size now = owner_.ClientSize();
  const Size design = owner_.impl().designClient;
  Relayout(now.width - design.width, now.height - design.height);
}

Rect Control::Geometry() const {
  const QRect g = widget_->geometry();
  return Rect{g.x(), g.y(), g.width(), g.height()};
}

QWidget* Control::Widget() const { return widget_; }

namespace {
// One axis: stretch between two anchored edges, follow the far edge alone,
// else stay put.
void Place(bool nearEdge, bool farEdge, int grown, int& pos, int& length) {
  // For example, anchored left and right, with a 100 px width and a window 40 px wider: the width
  // becomes 140. A window 150 px narrower would give width 0, not a negative one. Anchored right
  // only, the control moves 40 px instead.
  if (nearEdge && farEdge)
    length = std::max(0, length + grown);
  else if (farEdge)
    pos += grown;
}
}  // namespace

void Control::Relayout(int grownWidth, int grownHeight) {
  Rect r = designPx_;
  Place(HasAnchor(anchor_, Anchor::Left), HasAnchor(anchor_, Anchor::Right), grownWidth, r.x, r.width);
  Place(HasAnchor(anchor_, Anchor::Top), HasAnchor(anchor_, Anchor::Bottom), grownHeight, r.y, r.height);
  widget_->setGeometry(ToQt(r));
}

}  // namespace kx
