/*
 * Checks how cHttpFormData turns values into text and collects multipart parts: ConvertValue for
 * each FormValue kind, DataAdd appending one part per call, and DataAddFromDBFByField reading
 * named fields from a FormFieldSource. Part builds the expected bytes of one part: boundary line,
 * Content-Disposition header, blank line, value and CRLF.
 */
#include <gtest/gtest.h>

#include <map>

#include "HttpFormData.h"

namespace kx {
namespace {

const std::string kBoundary = "--BGJIRJ--QQDJJBME--IKEBMW--GURCWL-HEJPHHZA--";

std::string Part(const std::string& name, const std::string& value) {
  return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

TEST(HttpFormData, ConvertValueGivesTheTextFormOfEachType) {
  struct Case {
    FormValue value;
    std::string text;
  } cases[] = {
      {std::string("  12/05/24 10:31  201 \t"), "12/05/24 10:31  201"},
      {std::string("   "), ""},
      {int64_t{-7}, "-7"},
      {1.5, "1.5"},
      {0.1, "0.1"},
      {1e20, "100000000000000000000"},
      {FormNumber{12.5, 4}, "12.5000"},
      {FormNumber{3.0, 0}, "3"},
      {true, "1"},
      {false, "0"},
      {Date{}, ""},
      {Date{2024, 5, 31}, "20240531"},
  };
  for (const auto& c : cases) EXPECT_EQ(cHttpFormData::ConvertValue(c.value), c.text) << c.text;
}

TEST(HttpFormData, DataAddAppendsOnePartPerCallInOrder) {
  cHttpFormData form("Torvex");
  EXPECT_EQ(form.cBoundary(), kBoundary);
  EXPECT_EQ(form.cBoundary().size(), 45u);
  EXPECT_EQ(form.cFormData(), "");
  form.DataAdd("BACA", "line one ");
  form.DataAdd("BACA", int64_t{2});
  form.DataAdd("FLAG", false);
  // Each value is trimmed; cFormData holds no closing boundary line.
  EXPECT_EQ(form.cFormData(), Part("BACA", "line one") + Part("BACA", "2") + Part("FLAG", "0"));
  form.DataReset();
  EXPECT_EQ(form.cFormData(), "");
}

class Table : public FormFieldSource {
 public:
  std::vector<std::string> FieldNames() const override { return {"ID", "JAM", "BIAYA", "TANGGAL"}; }
  std::optional<FormValue> FieldValue(const std::string& name) const override {
    static const std::map<std::string, FormValue> record = {
        {"ID", int64_t{17}}, {"JAM", std::string("10:31")}, {"BIAYA", FormNumber{1250.5, 4}},
        {"TANGGAL", Date{2024, 5, 31}}};
    auto it = record.find(name);
    if (it == record.end()) return std::nullopt;
    return it->second;
  }
};

TEST(HttpFormData, DataAddFromDBFByFieldTakesListedOrAllButExcludedFields) {
  Table table;
  struct Case {
    std::vector<std::string> exclude, fields;
    std::string form;
  } cases[] = {
      {{}, {},
       Part("ID", "17") + Part("JAM", "10:31") + Part("BIAYA", "1250.5000") + Part("TANGGAL", "20240531")},
      {{"JAM", "id"}, {}, Part("ID", "17") + Part("BIAYA", "1250.5000") + Part("TANGGAL", "20240531")},
      {{"ID"}, {"TANGGAL", "ID"}, Part("TANGGAL", "20240531") + Part("ID", "17")},
  };
  for (const auto& c : cases) {
    cHttpFormData form("Torvex");
    EXPECT_TRUE(form.DataAddFromDBFByField(table, c.exclude, c.fields));
    EXPECT_EQ(form.cFormData(), c.form);
  }

  cHttpFormData form("Torvex");
  form.DataAdd("BACA", "kept");
  // An unknown listed field makes the call fail and add nothing, not even the known JAM; parts
  // added before stay.
  EXPECT_FALSE(form.DataAddFromDBFByField(table, {}, {"JAM", "NO_SUCH"}));
  EXPECT_EQ(form.cFormData(), Part("BACA", "kept"));
}

}  // namespace
}  // namespace kx
