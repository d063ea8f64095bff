/*
 * Wraps a push button whose clicked signal calls the handler stored by OnClick. Click goes through
 * the widget's own click, so it takes the same path.
 */
#include "PushButton.h"

#include <QPushButton>

#include "QtBridge.h"

namespace kx {

namespace {
QPushButton* Button(QWidget* w) { return static_cast<QPushButton*>(w); }
}  // namespace

PushButton::PushButton(Window& owner, int id, const Rect& templateRect, const std::string& caption)
    : Control(owner, id, templateRect, new QPushButton) {
  QPushButton* button = Button(Widget());
  button->setText(ToQt(caption));
  // Not auto-default, so gaining focus does not make this button the default for the Return key.
  button->setAutoDefault(false);
  // handler_ is read at click time, so a handler set later still runs; when none is set, a click
  // does nothing.
  QObject::connect(button, &QPushButton::clicked, button, [this] {
    if (handler_) handler_();
  });
}

std::string PushButton::Text() const { return FromQt(Button(Widget())->text()); }

bool PushButton::SetText(const std::string& caption) {
  Button(Widget())->setText(ToQt(caption));
  return true;
}

void PushButton::OnClick(std::function<void()> handler) { handler_ = std::move(handler); }

void PushButton::Click() { Button(Widget())->click(); }

}  // namespace kx
