/*
 * Checks how a JSONValue takes its type and text from an initial value, and how its lenient
 * readers convert each stored kind to integer, float, logic and date. It also checks how setters
 * switch the type, and how ReadLeadingNumber parses the number at the start of a text. Each test
 * keeps its cases in a table, builds one value per row and compares the results, naming the row in
 * each failure message.
 */
#include <gtest/gtest.h>

#include "JSONArray.h"
#include "JSONObject.h"
#include "JSONValue.h"
#include "NumberText.h"

namespace kx {
namespace {

// Keys run "k0" to "k(n-1)", each mapped to its index. The tests read only the size, through the
// "<JSONObject; Size = n>" text. An n of 0 or less gives an empty object.
JSONObjectRef ObjectOfSize(int n) {
  auto o = JSONObject::New();
  for (int i = 0; i < n; ++i) o->Add("k" + std::to_string(i), i);
  return o;
}

// One row: the initial value, the number JsonType must report for it, and the text ValAsString
// must give.
struct TextCase {
  const char* name;
  JSONUsual initial;
  int type;
  std::string text;
};

// What a value becomes from each kind of initial value, and how it reads as text.
TEST(JSONValue, TypeAndTextByInitialValue) {
  // Two elements, so the expected text for this array ends in "Size = 2".
  auto array = JSONArray::New();
  array->Add(1);
  array->Add(2);
  // A JSONFloat keeps its decimal count (12.5 with 2 prints "12.50"), while a plain double prints
  // its shortest form (1.5 gives "1.5"). An empty object reference and a JSONValue given as the
  // initial value both expect the type and text of "nothing".
  const TextCase cases[] = {
      {"nothing", JSONUsual(), 4, "null"},
      {"integer", 12, 1, "12"},
      {"negative integer", -5, 1, "-5"},
      {"float with two decimals", JSONFloat{12.5, 2}, 2, "12.50"},
      {"float with no decimals", JSONFloat{150, 0}, 2, "150"},
      {"computed float", 1.5, 2, "1.5"},
      {"negative computed float", -0.25, 2, "-0.25"},
      {"true", true, 3, "true"},
      {"false", false, 3, "false"},
      {"text", "abc", 0, "abc"},
      {"date", Date{2024, 3, 5}, 0, "2024-03-05"},
      {"empty date", Date{}, 0, "0000-00-00"},
      {"object", ObjectOfSize(3), 5, "<JSONObject; Size = 3>"},
      {"array", array, 6, "<JSONArray; Size = 2>"},
      {"empty object reference", JSONObjectRef(), 4, "null"},
      {"a value is no container", JSONValue::New(7), 4, "null"},
  };
  for (const auto& c : cases) {
    auto v = JSONValue::New(c.initial);
    EXPECT_EQ(v->JsonType(), c.type) << c.name;
    EXPECT_EQ(v->ValAsString(), c.text) << c.name;
  }
}

// One row: the stored value and what ValAsLongInt, ValAsFloat and ValAsLogic must return for it.
struct ConversionCase {
  const char* name;
  JSONUsual stored;
  std::int32_t asInt;
  double asFloat;
  bool asLogic;
};

// The lenient readers convert whatever is stored.
TEST(JSONValue, LenientAccessors) {
  // Text is read by its leading number, so "42abc" gives 42 and "abc" gives 0. Among these rows,
  // logic is true only for the text "1", the integer 1, the float 1 and true; "1.0" and "true" as
  // text are false. Past 32 bits the integer clamps to 2147483647 or -2147483648, while the float
  // keeps the full value.
  const ConversionCase cases[] = {
      {"text with trailing garbage", "42abc", 42, 42, false},
      {"text without a number", "abc", 0, 0, false},
      {"text 1", "1", 1, 1, true},
      {"text true", "true", 0, 0, false},
      {"text 1.0 is not the text 1", "1.0", 1, 1, false},
      {"hexadecimal text", "0x1F", 31, 31, false},
      {"negative hexadecimal text", "-0x10", -16, -16, false},
      {"leading blanks", "  7", 7, 7, false},
      {"negative fraction truncates", "-3.9", -3, -3.9, false},
      {"exponent applies", "1.5e2", 150, 150, false},
      {"too large for 32 bits", "99999999999", 2147483647, 99999999999.0, false},
      {"too small for 32 bits", "-99999999999", -2147483647 - 1, -99999999999.0, false},
      {"integer 1", 1, 1, 1, true},
      {"integer 2", 2, 2, 2, false},
      {"float 1", JSONFloat{1, 1}, 1, 1, true},
      {"float truncates", JSONFloat{2.9, 1}, 2, 2.9, false},
      {"negative float truncates", JSONFloat{-2.9, 1}, -2, -2.9, false},
      {"huge float holds", JSONFloat{1e20, 0}, 2147483647, 1e20, false},
      {"true", true, 1, 1, true},
      {"false", false, 0, 0, false},
      {"null", JSONUsual(), 0, 0, false},
      {"object", ObjectOfSize(1), 0, 0, false},
  };
  for (const auto& c : cases) {
    auto v = JSONValue::New(c.stored);
    EXPECT_EQ(v->ValAsLongInt(), c.asInt) << c.name;
    EXPECT_DOUBLE_EQ(v->ValAsFloat(), c.asFloat) << c.name;
    EXPECT_EQ(v->ValAsLogic(), c.asLogic) << c.name;
  }
}

// Dates are read by the length of the text; the separators are not checked.
TEST(JSONValue, DateByTextLength) {
  // "20240230" has the length of a date but names 30 February, so it reads as the empty date.
  // "…T08:15:00Z" is 20 characters long and is not read, although the 19-character form with a
  // blank is.
  const std::pair<const char*, Date> cases[] = {
      {"2024-05-31", {2024, 5, 31}},
      {"20240531", {2024, 5, 31}},
      {"2024-05-31 08:15:00", {2024, 5, 31}},
      {"2024/05/31", {2024, 5, 31}},
      {"31-5-2024", {}},
      {"2024-5-31", {}},
      {"20240230", {}},
      {"abcdefgh", {}},
      {"2024-05-31T08:15:00Z", {}},
      {"0000-00-00", {}},
      {"", {}},
  };
  for (const auto& [text, date] : cases) EXPECT_EQ(JSONValue::New(text)->ValAsDate(), date) << text;
  // The number 20240531 becomes the eight-digit text "20240531", which reads like the second row.
  EXPECT_EQ(JSONValue::New(20240531)->ValAsDate(), (Date{2024, 5, 31})) << "a number reads as its digits";
}

// Each setter rewrites both the value and the type. Setting a date stores it as text, the same
// type the "date" row expects at construction.
TEST(JSONValue, SettersChangeTypeAndValue) {
  auto v = JSONValue::New("x");
  v->ValAsDate(Date{2024, 3, 5});
  EXPECT_EQ(v->JsonType(), 0);
  EXPECT_EQ(v->ValAsString(), "2024-03-05");
  EXPECT_EQ(v->ValAsDate(), (Date{2024, 3, 5}));
  v->ValAsDate(Date{});
  EXPECT_TRUE(v->ValAsDate().IsEmpty());

  v->ValAsLongInt(9);
  EXPECT_EQ(v->JsonType(), 1);
  v->ValAsFloat(2.5);
  EXPECT_EQ(v->JsonType(), 2);
  v->ValAsLogic(true);
  EXPECT_EQ(v->JsonType(), 3);
  v->SetJsonTypeAsNull();
  EXPECT_EQ(v->JsonType(), 4);
  EXPECT_EQ(v->ValAsUsual(), JSONUsual(0)) << "null stores the integer 0";

  auto o = ObjectOfSize(2);
  v->ValAsObject(o);
  EXPECT_EQ(v->JsonType(), 5);
  EXPECT_EQ(v->ValAsObject(), o) << "the same instance, not a copy";
  EXPECT_FALSE(v->ValAsArray()) << "an object read as an array gives none";
  // A null array reference makes the value null, just as an empty object reference does at
  // construction.
  v->ValAsArray(JSONArrayRef());
  EXPECT_EQ(v->JsonType(), 4);
}

// decimals counts the digits after the point; rows that apply an exponent expect -1.
struct LeadingCase {
  const char* text;
  double value;
  int decimals;
};

TEST(LeadingNumber, ReadsTheNumberAtTheStart) {
  // "1e" and "1e+2x" differ: an exponent without digits is not taken, so "1e" is 1 with 0
  // decimals. "1e400" saturates at the largest double and "1e-400" underflows to 0. ".5" has one
  // decimal, while "5." has none.
  const LeadingCase cases[] = {
      {"12.50", 12.5, 2},     {"12abc", 12, 0},     {"-", 0, 0},          {"", 0, 0},
      {"0x1f", 31, 0},        {"0X1F", 31, 0},      {"0x", 0, 0},         {"+4", 4, 0},
      {"1.5e2", 150, -1},     {"1e", 1, 0},         {"1e+2x", 100, -1},   {".5", 0.5, 1},
      {"5.", 5, 0},           {"1e400", 1.7976931348623157e308, -1},      {"1e-400", 0, -1},
      {"0.000", 0, 3},        {"007", 7, 0},
  };
  for (const auto& c : cases) {
    LeadingNumber n = ReadLeadingNumber(c.text);
    EXPECT_DOUBLE_EQ(n.value, c.value) << c.text;
    EXPECT_EQ(n.decimals, c.decimals) << c.text;
  }
}

}  // namespace
}  // namespace kx
