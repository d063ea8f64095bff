/*
 * An empty widget with a margin-less vertical layout that fills its area with a hosted widget.
 * Host keeps at most one widget, at layout index 0, and releases the previous one from both the
 * layout and its parent.
 */
#include "CustomControl.h"

#include <QVBoxLayout>
#include <QWidget>

namespace kx {

CustomControl::CustomControl(Window& owner, int id, const Rect& templateRect)
    : Control(owner, id, templateRect, new QWidget) {
  auto* layout = new QVBoxLayout(Widget());
  layout->setContentsMargins(0, 0, 0, 0);
}

void CustomControl::Host(QWidget* child) {
  QLayout* layout = Widget()->layout();
  if (QWidget* previous = Hosted()) {
    layout->removeWidget(previous);
    previous->setParent(nullptr);
  }
  if (child) layout->addWidget(child);
}

QWidget* CustomControl::Hosted() const {
  QLayoutItem* item = Widget()->layout()->itemAt(0);
  return item ? item->widget() : nullptr;
}

}  // namespace kx
