/*
 * Checks grid cell text in both directions. CellText and CellEditText turn stored values into
 * shown and editable text, and ParseCellText turns what an operator typed back into a value or
 * refuses it.
 */
#include <gtest/gtest.h>

#include "CellText.h"

namespace kx {
namespace {

// The last value, 2, sets the decimals used when a column has no picture, as the ungrouped
// "1500,50" case shows.
const FieldSpec kCost{"BIAYA", FieldType::Number, 14, 2};
const FieldSpec kDay{"TANGGAL", FieldType::Date, 8};
const FieldSpec kText{"T", FieldType::Character, 10};

TEST(CellText, ShowsValuesInTheProgramsConventions) {
  struct Case {
    FieldSpec field;
    FieldValue value;
    std::string picture, shown;
  } cases[] = {
      {kCost, 1500.5, "999,999,999.99", "1.500,50"},
      {kCost, 1234567.891, "999,999,999.99", "1.234.567,89"},
      {kCost, -2.5, "999,999,999.99", "-2,50"},
      {kCost, 1500.5, "", "1500,50"},  // no picture: the field's decimals, ungrouped
      {kCost, 42.0, "9999", "42"},
      {kDay, Date{2024, 5, 31}, "", "31/05/2024"},
      {kDay, Date{}, "", "  /  /    "},
      {kText, std::string("\xE9t\xE9 "), "", "\xE9t\xE9 "},
  };
  for (const auto& c : cases) EXPECT_EQ(CellText(c.field, c.value, c.picture), c.shown) << c.shown;
  // Edit text never groups thousands, and an empty date edits as an empty string rather than the
  // blank slashed mask.
  EXPECT_EQ(CellEditText(kCost, 1500.5), "1500,50");
  EXPECT_EQ(CellEditText(kDay, Date{}), "");
}

TEST(CellText, ReadsWhatAnOperatorTypes) {
  struct Case {
    FieldSpec field;
    std::string typed;
    std::optional<FieldValue> value;
  } cases[] = {
      {kCost, "1.234,5", 1234.5},
      {kCost, " -7 ", -7.0},
      {kCost, "", 0.0},
      {kCost, "12abc", std::nullopt},
      {kCost, "1e400", std::nullopt},
      {kCost, ",", std::nullopt},
      {kDay, "31/05/2024", Date{2024, 5, 31}},
      {kDay, "1/2/24", Date{2024, 2, 1}},
      {kDay, "  /  /    ", Date{}},
      {kDay, "30/02/2024", std::nullopt},
      {kDay, "31/05/2024x", std::nullopt},
      {kText, "  as typed ", std::string("  as typed ")},
  };
  // A nullopt expectation means the text is refused, and the streamed text names the input that
  // failed.
  for (const auto& c : cases) EXPECT_EQ(ParseCellText(c.field, c.typed), c.value) << c.typed;
}

}  // namespace
}  // namespace kx
