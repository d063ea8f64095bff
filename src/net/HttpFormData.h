#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Date.h"
#include "Http.h"

namespace kx {

// The multipart boundary of every form this program posts.
inline constexpr const char* kFormBoundary = "--BGJIRJ--QQDJJBME--IKEBMW--GURCWL-HEJPHHZA--";

// A number that carries its decimals, as a numeric table field does.
struct FormNumber {
  double value = 0;
  int decimals = 0;
};

// A form field's value: text, integer, number, logical or date.
using FormValue = std::variant<std::string, int64_t, double, FormNumber, bool, Date>;

// A table seen by the form builder: its field names in field order and the
// values of its current record. The record stores satisfy it.
class FormFieldSource {
 public:
  virtual ~FormFieldSource() = default;
  virtual std::vector<std::string> FieldNames() const = 0;
  // Empty when the table has no field of that name.
  virtual std::optional<FormValue> FieldValue(const std::string& name) const = 0;
};

// Collects named fields into a multipart form and posts it. Names and values
// are 8-bit text, sent as they are: no character set conversion, no escaping.
class cHttpFormData : public cHttp {
 public:
  explicit cHttpFormData(std::string agent);

  const std::string& cBoundary() const { return boundary_; }
  // The parts collected so far, without the closing boundary line.
  const std::string& cFormData() const { return formData_; }

  void DataReset();
  // Appends one part; the same name may be added more than once.
  void DataAdd(std::string_view name, const FormValue& value);
  // Text form of a value: numbers with a "." as decimal mark whatever the
  // local convention, logicals as "1" or "0", dates as YYYYMMDD (empty for
  // the empty date), text without leading and trailing blanks.
  static std::string ConvertValue(const FormValue& value);

  // One part per field of the source's current record: the fields named in
  // `fields`, in that order; when `fields` is empty, every field in field
  // order whose name is not in `exclude` (exact comparison). Returns false
  // and adds nothing when a named field does not exist.
  bool DataAddFromDBFByField(const FormFieldSource& source, const std::vector<std::string>& exclude = {},
                             const std::vector<std::string>& fields = {});

  // Posts the form to `path` below `address` ("[http[s]://]host[:port][/dir]")
  // and returns the answer body or a failure text. The form stays collected.
  std::string GetDocument(const std::string& address, const std::string& path);

 private:
  const std::string boundary_ = kFormBoundary;
  std::string formData_;
};

}  // namespace kx
