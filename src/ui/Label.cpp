/*
 * Wraps a plain-text label and a group box as controls. Label maps Align onto Qt alignment and
 * sets colours through the widget palette. FitText works on the control's design rectangle: it
 * first widens the rectangle to the left, then shrinks the font in half-point steps. A group box
 * goes behind its sibling widgets when it is made.
 */
#include "Label.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <algorithm>

#include "QtBridge.h"

namespace kx {

namespace {
QLabel* AsLabel(QWidget* w) { return static_cast<QLabel*>(w); }

// Left and Right also align to the top, while Center centres both ways. The final return covers a
// value outside the enum.
Qt::Alignment AlignmentOf(Align align) {
  switch (align) {
    case Align::Left: return Qt::AlignLeft | Qt::AlignTop;
    case Align::Center: return Qt::AlignCenter;
    case Align::Right: return Qt::AlignRight | Qt::AlignTop;
  }
  return Qt::AlignLeft | Qt::AlignTop;
}

void SetRole(QWidget* w, QPalette::ColorRole role, const Color& color) {
  QPalette palette = w->palette();
  palette.setColor(role, kx::ToQt(color));
  w->setPalette(palette);
}
}  // namespace

Label::Label(Window& owner, int id, const Rect& templateRect, const std::string& caption, Align align)
    : Control(owner, id, templateRect, new QLabel) {
  QLabel* label = AsLabel(Widget());
  // Exchange text goes on labels; "<b>" from the exchange is text, not markup.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(AlignmentOf(align));
  label->setText(kx::ToQt(caption));
}

std::string Label::Text() const { return FromQt(AsLabel(Widget())->text()); }

bool Label::SetText(const std::string& text) {
  AsLabel(Widget())->setText(kx::ToQt(text));
  return true;
}

void Label::FitText(int leftLimit) {
  auto* label = static_cast<QLabel*>(Widget());
  auto needed = [label] { return QFontMetrics(label->font()).horizontalAdvance(label->text()) + 1; };
  // Example: needed 120, width 100, x 30, leftLimit 20. grow is min(20, 10) = 10, giving x 20 and
  // width 110, and the font loop deals with the remaining 10 pixels.
  const Rect r = DesignRect();
  if (needed() > r.width) {
    const int grow = std::min(needed() - r.width, std::max(0, r.x - leftLimit));
    SetDesignRect(Rect{r.x - grow, r.y, r.width + grow, r.height});
  }
  QFont font = label->font();
  // The loop ends when the text fits or the font reaches 6 points, even if the text is then still
  // wider than the rectangle.
  while (needed() > DesignRect().width && font.pointSizeF() > 6) {
    font.setPointSizeF(font.pointSizeF() - 0.5);
    label->setFont(font);
  }
}

void Label::SetAlignment(Align align) { AsLabel(Widget())->setAlignment(AlignmentOf(align)); }

void Label::SetTextColor(const Color& color) { SetRole(Widget(), QPalette::WindowText, color); }

void Label::SetBackground(const Color& color) {
  // Without auto-fill, the label's Window colour role is not painted behind it.
  Widget()->setAutoFillBackground(true);
  SetRole(Widget(), QPalette::Window, color);
}

GroupBox::GroupBox(Window& owner, int id, const Rect& templateRect, const std::string& caption)
    : Control(owner, id, templateRect, new QGroupBox) {
  static_cast<QGroupBox*>(Widget())->setTitle(kx::ToQt(caption));
  // Drawn beneath the controls it frames, which are created after it.
  Widget()->lower();
}

std::string GroupBox::Text() const { return FromQt(static_cast<QGroupBox*>(Widget())->title()); }

bool GroupBox::SetText(const std::string& text) {
  static_cast<QGroupBox*>(Widget())->setTitle(kx::ToQt(text));
  return true;
}

}  // namespace kx
