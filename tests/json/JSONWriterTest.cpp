#include <gtest/gtest.h>

#include <limits>

#include "JSONParser.h"

namespace kx {
namespace {

struct LayoutCase {
  const char* input;
  std::string unformatted;
  std::string formatted;
};

// The exact bytes of both layouts: CR LF line ends, four blanks per level,
// " : " between key and value, closing brackets at their opening line's depth.
TEST(JSONWriter, Layouts) {
  const LayoutCase cases[] = {
      {"{}", "{}", "{\r\n}\r\n"},
      {"[]", "[]", "[\r\n]\r\n"},
      {R"({"a":1,"b":{"c":2}})", R"({"a":1,"b":{"c":2}})",
       "{\r\n    \"a\" : 1,\r\n    \"b\" : {\r\n        \"c\" : 2\r\n    }\r\n}\r\n"},
      {"[1,[2,3],{}]", "[1,[2,3],{}]",
       "[\r\n    1,\r\n    [\r\n        2,\r\n        3\r\n    ],\r\n    {\r\n    }\r\n]\r\n"},
      {R"({"x":[{"y":[]}]})", R"({"x":[{"y":[]}]})",
       "{\r\n    \"x\" : [\r\n        {\r\n            \"y\" : [\r\n            ]\r\n        }\r\n    ]\r\n}\r\n"},
      {R"( { "s" : "x/y" , "f" : 12.50 , "t" : true , "n" : null , "i" : -7 } )",
       R"({"s":"x/y","f":12.50,"t":true,"n":null,"i":-7})",
       "{\r\n    \"s\" : \"x/y\",\r\n    \"f\" : 12.50,\r\n    \"t\" : true,\r\n"
       "    \"n\" : null,\r\n    \"i\" : -7\r\n}\r\n"},
      {R"({"a":1,"a":2})", R"({"a":1,"a":2})", "{\r\n    \"a\" : 1,\r\n    \"a\" : 2\r\n}\r\n"},
  };
  for (const auto& c : cases) {
    JSONParser parser;
    ASSERT_TRUE(parser.LoadFromString(c.input)) << c.input << ": " << parser.cErrMsg;
    EXPECT_EQ(parser.SaveToString(false), c.unformatted) << c.input;
    EXPECT_EQ(parser.SaveToString(true), c.formatted) << c.input;
    EXPECT_EQ(parser.cErrMsg, "");
  }
}

struct QuoteCase {
  std::string text;
  std::string plain;
  std::string slashesEscaped;
};

// Output is pure ASCII: other bytes become \u00XX, the byte being the code point.
TEST(JSONWriter, Quoting) {
  const QuoteCase cases[] = {
      {"abc", R"("abc")", R"("abc")"},
      {"", R"("")", R"("")"},
      {"a\"b", R"("a\"b")", R"("a\"b")"},
      {"a/b", R"("a/b")", R"("a\/b")"},
      // Always escaped, or it would take the next byte with it when read back.
      {"C:\\new\\", R"("C:\\new\\")", R"("C:\\new\\")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")", R"("\b\f\n\r\t")"},
      {"\xE9", R"("\u00E9")", R"("\u00E9")"},
      {std::string("\0\x01\x1F\x7F\xFF", 5), R"("\u0000\u0001\u001F\u007F\u00FF")",
       R"("\u0000\u0001\u001F\u007F\u00FF")"},
      {" ~", R"(" ~")", R"(" ~")"},
  };
  for (const auto& c : cases) {
    JSONParser parser;
    EXPECT_EQ(parser.GetQuotedJsonString(c.text), c.plain) << c.text;
    parser.lEscapeSlashesOnOutput = true;
    EXPECT_EQ(parser.GetQuotedJsonString(c.text), c.slashesEscaped) << c.text;
  }
}

// Keys are quoted the same way, and what is written reads back to the same bytes.
TEST(JSONWriter, WrittenTextReadsBack) {
  JSONParser parser;
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  auto root = JSONObject::New();
  root->Add(all, all);
  root->Add("\xE9/", JSONFloat{-0.125, 4});
  parser.RootJson(JSONValue::New(root));
  for (bool escapeSlashes : {false, true}) {
    parser.lEscapeSlashesOnOutput = escapeSlashes;
    for (bool formatted : {false, true}) {
      const std::string text = parser.SaveToString(formatted);
      for (char c : text) ASSERT_TRUE((c >= 32 && c < 127) || c == '\r' || c == '\n') << int(c);
      JSONParser reader;
      ASSERT_TRUE(reader.LoadFromString(text)) << reader.cErrMsg;
      JSONObjectRef back = reader.RootJson()->ValAsObject();
      EXPECT_EQ(back->AllKeys(), root->AllKeys());
      EXPECT_EQ(back->GetString(all), all);
      EXPECT_EQ(back->GetString(2), "-0.1250");
    }
  }
}

TEST(JSONWriter, ComputedNumbers) {
  auto root = JSONArray::New();
  root->Add(0.1);
  root->Add(2.0);
  root->Add(1e22);
  root->Add(std::numeric_limits<double>::infinity());
  root->Add(std::numeric_limits<double>::quiet_NaN());
  root->Add(JSONFloat{1500.5, 2});
  root->Add(Date{2024, 5, 31});
  JSONParser parser;
  parser.RootJson(JSONValue::New(root));
  // JSON has no infinity or NaN: they are written as null.
  EXPECT_EQ(parser.SaveToString(false), R"([0.1,2,1e+22,null,null,1500.50,"2024-05-31"])");
}

// A container inside itself, or a tree nested too deep, cannot be written:
// the writer reports it instead of running out of stack.
TEST(JSONWriter, UnwritableTrees) {
  JSONParser parser;
  auto root = JSONObject::New();
  root->Add("me", root);
  parser.RootJson(JSONValue::New(root));
  EXPECT_FALSE(parser.SaveToMemory(false));
  EXPECT_EQ(parser.SaveToString(false), "");
  EXPECT_EQ(parser.cErrMsg.rfind("JSONParser:WriteObject() - Error: Nesting deeper than 1000 levels. Position = ", 0),
            0u)
      << parser.cErrMsg;
  root->Remove("me");
  EXPECT_EQ(parser.SaveToString(false), "{}");
  EXPECT_EQ(parser.cErrMsg, "");

  auto deep = JSONArray::New();
  auto level = deep;
  for (int i = 0; i < 100000; ++i) {
    auto next = JSONArray::New();
    level->Add(JSONUsual(next));
    level = next;
  }
  parser.RootJson(JSONValue::New(deep));
  EXPECT_FALSE(parser.SaveToMemory(true));
  EXPECT_NE(parser.cErrMsg.find("JSONParser:WriteArray() - Error: Nesting deeper than 1000 levels"),
            std::string::npos);
}

}  // namespace
}  // namespace kx
