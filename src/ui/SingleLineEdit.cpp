/*
 * A line edit that may be limited by a digit picture. picture_ decides both how Fits judges text
 * set by the program and which validator and length limit apply to the operator's typing. Value
 * turns the digits into a 64-bit number only while a picture is set.
 */
#include "SingleLineEdit.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <stdexcept>

#include "QtBridge.h"

namespace kx {

namespace {
QLineEdit* Edit(QWidget* w) { return static_cast<QLineEdit*>(w); }
}  // namespace

SingleLineEdit::SingleLineEdit(Window& owner, int id, const Rect& templateRect)
    : Control(owner, id, templateRect, new QLineEdit) {}

std::string SingleLineEdit::Text() const { return FromQt(Edit(Widget())->text()); }

bool SingleLineEdit::SetText(const std::string& text) {
  const bool fits = Fits(text);
  Edit(Widget())->setText(fits ? ToQt(text) : QString());
  return fits;
}

ControlValue SingleLineEdit::Value() const {
  if (picture_.empty()) return ControlValue(Text());
  const std::string digits = Text();
  // Fits and the validator allow only digits, at most 18 of them, so the text fits a 64-bit
  // number; empty text gives 0.
  return ControlValue(digits.empty() ? 0LL : std::stoll(digits));
}

void SingleLineEdit::SetPicture(const std::string& picture) {
  // Up to 18 digits, so the value always fits a 64-bit number.
  if (picture.find_first_not_of('9') != std::string::npos || picture.size() > 18)
    throw std::invalid_argument("edit picture must be digits (\"9\"s): " + picture);
  picture_ = picture;
  QLineEdit* edit = Edit(Widget());
  if (picture.empty()) {
    edit->setValidator(nullptr);
    // 32767 is the line edit's usual maximum length, so this returns the field to having no
    // picture limit.
    edit->setMaxLength(32767);
    return;
  }
  // Example: picture "999" gives the pattern [0-9]{0,3} and a maximum of 3 characters.
  const QString pattern = QStringLiteral("[0-9]{0,%1}").arg(picture.size());
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
  edit->setMaxLength(static_cast<int>(picture.size()));
  // Text set before the picture that breaks it is removed, so the field never holds text that Fits
  // refuses.
  if (!Fits(Text())) edit->clear();
}

void SingleLineEdit::SetPassword(bool password) {
  Edit(Widget())->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
}

bool SingleLineEdit::IsPassword() const { return Edit(Widget())->echoMode() == QLineEdit::Password; }

void SingleLineEdit::SetReadOnly(bool readOnly) { Edit(Widget())->setReadOnly(readOnly); }

bool SingleLineEdit::Fits(const std::string& text) const {
  if (picture_.empty()) return true;
  return text.size() <= picture_.size() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace kx
