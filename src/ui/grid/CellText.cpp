/*
 * Converts grid cell values to text and back in the program's conventions. ParsePicture reduces a
 * picture to grouping and decimals, e.g. "999,999.99" gives grouping and 2 decimals. ParseCellText
 * picks a parser by field type; blank text reads as 0 or the empty date rather than failing.
 */
#include "CellText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace kx {

namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  // Only spaces are trimmed, so " 1,5 " becomes "1,5".
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::optional<double> ParseNumber(const std::string& text) {
  std::string t = Trim(text);
  if (t.empty()) return 0.0;
  // Example: "1.234,5" drops the dot and turns the comma into a point, giving "1234.5" for strtod.
  std::string plain;
  for (char c : t) {
    if (c == '.') continue;  // thousands separator
    plain += c == ',' ? '.' : c;
  }
  if (plain.find_first_not_of("+-0123456789.") != std::string::npos) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(plain.c_str(), &end);
  // Rejects text strtod cannot read in full, such as "1-2" or a lone "+", and values beyond the
  // range of double.
  if (end == plain.c_str() || *end != '\0' || errno == ERANGE) return std::nullopt;
  return v;
}

std::optional<kx::Date> ParseDate(const std::string& text) {
  std::string t = Trim(text);
  // Text made only of spaces and slashes, such as "  /  /    ", reads as the empty date.
  if (t.find_first_not_of(" /") == std::string::npos) return kx::Date{};
  int d = 0, m = 0, y = 0, used = 0;
  // %n must equal the whole length, so trailing text fails; each part takes at most its width in
  // digits.
  if (std::sscanf(t.c_str(), "%2d/%2d/%4d%n", &d, &m, &y, &used) != 3 || used != static_cast<int>(t.size()))
    return std::nullopt;
  // A year of one or two digits after the last slash, as in "5/3/24", is widened by
  // fmt::ExpandYear.
  if (t.size() - t.rfind('/') - 1 <= 2) y = fmt::ExpandYear(y);
  kx::Date date{y, m, d};
  if (!date.IsValid()) return std::nullopt;
  return date;
}

}  // namespace

NumberPicture ParsePicture(const std::string& picture, int fieldDecimals) {
  if (picture.empty()) return {false, fieldDecimals};
  NumberPicture p;
  p.group = picture.find(',') != std::string::npos;
  if (size_t dot = picture.find('.'); dot != std::string::npos)
    for (size_t i = dot + 1; i < picture.size() && picture[i] == '9'; ++i) ++p.decimals;
  return p;
}

std::string CellText(const FieldSpec& field, const FieldValue& value, const std::string& picture) {
  if (auto* d = std::get_if<double>(&value)) {
    NumberPicture p = ParsePicture(picture, field.decimals);
    return fmt::Number(*d, p.decimals, p.group);
  }
  if (auto* d = std::get_if<kx::Date>(&value)) return fmt::Date(*d);
  return std::get<std::string>(value);
}

std::string CellEditText(const FieldSpec& field, const FieldValue& value) {
  if (auto* d = std::get_if<double>(&value)) return fmt::Number(*d, field.decimals, false);
  if (auto* d = std::get_if<kx::Date>(&value)) return d->IsEmpty() ? std::string() : fmt::Date(*d);
  return std::get<std::string>(value);
}

std::optional<FieldValue> ParseCellText(const FieldSpec& field, const std::string& text) {
  switch (field.type) {
    case FieldType::Number:
      if (auto v = ParseNumber(text)) return FieldValue(*v);
      return std::nullopt;
    case FieldType::Date:
      if (auto v = ParseDate(text)) return FieldValue(*v);
      return std::nullopt;
    case FieldType::Character: break;
  }
  return FieldValue(text);
}

}  // namespace kx
