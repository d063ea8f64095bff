/*
 * Turns typed field values into the parts of a multipart/form-data body and posts that body
 * through the cHttp base. DataAdd appends one part to formData_, using ConvertValue for the
 * value's text. DataAddFromDBFByField does the same for each field of a FormFieldSource's current
 * record. GetDocument adds the closing boundary only to the copy it sends, so the collected parts
 * stay until DataReset clears them.
 */
#include "HttpFormData.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

#include "HttpAddress.h"

namespace kx {

namespace {

// Strips only spaces and tabs at both ends; inner blanks are kept, and an all-blank text becomes
// empty.
std::string_view TrimBlanks(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// to_chars never uses the locale, so the decimal mark is always ".".
std::string NumberText(double value, std::optional<int> decimals) {
  char buf[512];
  // A negative decimals count is clamped to 0, so FormNumber{2.5, -3} prints as fixed with no
  // decimals.
  auto r = decimals ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed,
                                    *decimals < 0 ? 0 : *decimals)
                    : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  // When fixed notation fails, the value is written again in the shortest form.
  if (r.ec != std::errc()) r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

}  // namespace

cHttpFormData::cHttpFormData(std::string agent) : cHttp(std::move(agent)) { DataReset(); }

void cHttpFormData::DataReset() { formData_.clear(); }

// The visitor picks the conversion by the variant's held type, so an int64_t 5 gives "5" while a
// double 5.0 goes through NumberText.
std::string cHttpFormData::ConvertValue(const FormValue& value) {
  struct Visitor {
    std::string operator()(const std::string& s) const { return std::string(TrimBlanks(s)); }
    std::string operator()(int64_t n) const { return std::to_string(n); }
    std::string operator()(double n) const { return NumberText(n, std::nullopt); }
    std::string operator()(const FormNumber& n) const { return NumberText(n.value, n.decimals); }
    std::string operator()(bool b) const { return b ? "1" : "0"; }
    std::string operator()(const Date& d) const {
      if (d.IsEmpty()) return {};
      char buf[32];
      std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
      return buf;
    }
  };
  return std::visit(Visitor{}, value);
}

// Each part is "--" boundary CRLF, then the disposition header with the name in quotes, an empty
// line, the value and CRLF.
void cHttpFormData::DataAdd(std::string_view name, const FormValue& value) {
  formData_ += "--";
  formData_ += boundary_;
  formData_ += "\r\nContent-Disposition: form-data; name=\"";
  formData_ += name;
  formData_ += "\"\r\n\r\n";
  formData_ += ConvertValue(value);
  formData_ += "\r\n";
}

// Every value is read before any part is added, so a missing field returns false and leaves
// formData_ unchanged.
bool cHttpFormData::DataAddFromDBFByField(const FormFieldSource& source,
                                          const std::vector<std::string>& exclude,
                                          const std::vector<std::string>& fields) {
  std::vector<std::string> names = fields;
  // The exclude list is consulted only here; when fields are named explicitly, it is ignored.
  if (names.empty()) {
    for (auto& name : source.FieldNames())
      if (std::find(exclude.begin(), exclude.end(), name) == exclude.end()) names.push_back(name);
  }
  std::vector<std::pair<std::string, FormValue>> parts;
  for (auto& name : names) {
    auto value = source.FieldValue(name);
    if (!value) return false;
    parts.emplace_back(name, std::move(*value));
  }
  for (auto& [name, value] : parts) DataAdd(name, value);
  return true;
}

std::string cHttpFormData::GetDocument(const std::string& address, const std::string& path) {
  // The header block ends with an empty line, which GetDocumentByForm trims off before it adds its
  // own lines.
  std::string headers = "Content-Type: multipart/form-data; boundary=" + boundary_ + "\r\nAccept: */*\r\n\r\n";
  UploadAddress target = SplitUploadAddress(address, path);
  std::string body = formData_ + "--" + boundary_ + "--\r\n";
  return GetDocumentByForm(target.host, target.path, body, headers, target.secure);
}

}  // namespace kx
