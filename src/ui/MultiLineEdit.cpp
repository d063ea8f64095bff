/*
 * Sets up a read-only plain-text view that does not wrap and always shows both scroll bars. Line
 * ends are normalised on the way in, so Text reads back with "\n" only.
 */
#include "MultiLineEdit.h"

#include <QPlainTextEdit>

#include "QtBridge.h"

namespace kx {

namespace {
QPlainTextEdit* Edit(QWidget* w) { return static_cast<QPlainTextEdit*>(w); }
}  // namespace

MultiLineEdit::MultiLineEdit(Window& owner, int id, const Rect& templateRect)
    : Control(owner, id, templateRect, new QPlainTextEdit) {
  QPlainTextEdit* edit = Edit(Widget());
  edit->setReadOnly(true);
  edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

std::string MultiLineEdit::Text() const { return FromQt(Edit(Widget())->toPlainText()); }

bool MultiLineEdit::SetText(const std::string& text) {
  QString shown = ToQt(text);
  // "\r\n" must be replaced first. Replacing the lone "\r" first would turn each pair into two
  // line ends.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  Edit(Widget())->setPlainText(shown);
  return true;
}

// The text area's background is painted with the Base role, not Window.
void MultiLineEdit::SetBackground(const Color& color) {
  QPalette palette = Widget()->palette();
  palette.setColor(QPalette::Base, ToQt(color));
  Widget()->setPalette(palette);
}

}  // namespace kx
