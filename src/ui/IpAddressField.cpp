#include "IpAddressField.h"

#include <QLineEdit>
#include <QValidator>

#include "QtBridge.h"

namespace kx {

namespace {

QLineEdit* Edit(QWidget* w) { return static_cast<QLineEdit*>(w); }

// Up to four groups of up to three digits, each at most 255; a group may
// still be empty while the operator types.
class Ipv4Validator final : public QValidator {
 public:
  using QValidator::QValidator;
  // Never returns Intermediate: any prefix that passes is Acceptable, so a half-typed "192.168."
  // stays in the field.
  State validate(QString& input, int&) const override {
    const QStringList parts = input.split(QLatin1Char('.'));
    if (parts.size() > 4) return Invalid;
    for (const QString& part : parts) {
      if (part.size() > 3) return Invalid;
      for (QChar c : part)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return Invalid;
      if (!part.isEmpty() && part.toInt() > 255) return Invalid;
    }
    return Acceptable;
  }
};

}  // namespace

IpAddressField::IpAddressField(Window& owner, int id, const Rect& templateRect)
    : Control(owner, id, templateRect, new QLineEdit) {
  QLineEdit* edit = Edit(Widget());
  edit->setValidator(new Ipv4Validator(edit));
  edit->setMaxLength(15);
}

std::string IpAddressField::Typed() const { return FromQt(Edit(Widget())->text()); }

std::string IpAddressField::Text() const {
  const std::string typed = Typed();
  // Input of only dots, or of nothing, reads as a blank field.
  if (typed.find_first_of("0123456789") == std::string::npos) return {};
  std::string text;
  size_t start = 0;
  for (int group = 0; group < 4; ++group) {
    const size_t dot = typed.find('.', start);
    // substr throws when start exceeds the size. Once the last dot is used, start is size + 1, so
    // this guard turns the later groups into empty parts.
    const std::string part = start <= typed.size() ? typed.substr(start, dot - start) : std::string();
    if (group) text += '.';
    text += part.empty() ? "0" : std::to_string(std::stoi(part));
    start = dot == std::string::npos ? typed.size() + 1 : dot + 1;
  }
  return text;
}

bool IpAddressField::SetText(const std::string& text) {
  // Empty text blanks the field and counts as success; a refused text also blanks the field but
  // returns false.
  const std::optional<std::string> address = text.empty() ? std::string() : Normalized(text);
  Edit(Widget())->setText(ToQt(address.value_or(std::string())));
  return address.has_value();
}

std::optional<std::string> IpAddressField::Normalized(const std::string& text) {
  std::string out;
  size_t start = 0;
  for (int group = 0; group < 4; ++group) {
    // The last group runs to the end of the text, so "1.2.3.4.5" gives the part "4.5", which fails
    // the digit check.
    const size_t end = group < 3 ? text.find('.', start) : text.size();
    if (end == std::string::npos) return std::nullopt;
    const std::string part = text.substr(start, end - start);
    // The length check comes before stoi, which keeps the value in int range. Unlike in Text, an
    // empty group is refused here.
    if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    const int number = std::stoi(part);
    if (number > 255) return std::nullopt;
    if (group) out += '.';
    out += std::to_string(number);
    start = end + 1;
  }
  return out;
}

}  // namespace kx
