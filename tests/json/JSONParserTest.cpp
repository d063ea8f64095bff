/*
 * Tests JSONParser end to end: the exact report for each kind of malformed input, the nesting
 * limit, refusals sent as plain text, tolerated bytes around the root, typing of bare tokens,
 * escape handling, and file reading and writing. Each case loads with LoadFromString or
 * LoadFromFile, then inspects cErrMsg and the tree under RootJson. A failed load leaves the partly
 * built tree in place, and a later successful load replaces it and clears the report.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "JSONParser.h"
#include "TempHome.h"

namespace kx {
namespace {

// One malformed input and the full report it must leave in cErrMsg.
struct ErrorCase {
  std::string text;
  std::string report;
};

// Each failure is reported with the function, the message and the offset of
// the first fault over the length of the data.
TEST(JSONParser, ErrorReports) {
  // One opening bracket more than kMaxDepth allows. The report places the fault at the bracket
  // past the limit: offset 1000 of 1001 bytes.
  const std::string deep(JSONParser::kMaxDepth + 1, '[');
  // Offsets count bytes from 0, and where input ends early the offset equals the length, as {"a"
  // gives 4/4. An unclosed key string also reports an empty key. In the last case the object adds
  // a level: 5 bytes of {"a": plus 1000 brackets puts the one too many at offset 5 + 999 = 1004.
  const ErrorCase cases[] = {
      {"", "JSONParser:Parse() - Error: Empty buffer. Position = 0/0"},
      {" \t\r\n", "JSONParser:Parse() - Error: No JSON object/array found. Position = 4/4"},
      {R"("a")", "JSONParser:Parse() - Error: Expected '{' or '['. Position = 0/3"},
      {" 12", "JSONParser:Parse() - Error: Expected '{' or '['. Position = 1/3"},
      {"[1,]", "JSONParser:ParseArray() - Error: End of array ']' not allowed. Position = 3/4"},
      {R"({"a":1,})", "JSONParser:ParseObject() - Error: End of object '}' not allowed. Position = 7/8"},
      {R"({"":1})", "JSONParser:ParseObject() - Error: Empty key. Position = 3/6"},
      {R"({"abc)", "JSONParser:ParseObject() - Error: Empty key. Position = 5/5"},
      {R"({"a" 1})", "JSONParser:ParseObject() - Error: No colon ':' found for key 'a'. Position = 5/7"},
      {R"({"a")", "JSONParser:ParseObject() - Error: Empty key. Position = 4/4"},
      {"{a:1}", "JSONParser:ParseObject() - Error: Expected a key - string enclosed by double quotes. Position = 1/5"},
      {"[tru]", "JSONParser:ParseArray() - Error: Invalid value = 'tru'. Position = 1/5"},
      {"[True]", "JSONParser:ParseArray() - Error: Invalid value = 'True'. Position = 1/6"},
      {"[+1]", "JSONParser:ParseArray() - Error: Invalid value = '+1'. Position = 1/4"},
      {"[.5]", "JSONParser:ParseArray() - Error: Invalid value = '.5'. Position = 1/4"},
      {"[,1]", "JSONParser:ParseArray() - Error: Invalid value = ''. Position = 1/4"},
      {R"({"k":tru})", "JSONParser:ParseObject() - Error: Invalid value = 'tru' for key = 'k'. Position = 5/9"},
      {R"({"k":)", "JSONParser:ParseObject() - Error: Invalid value = '' for key = 'k'. Position = 5/5"},
      {"[1 2]", "JSONParser:ParseArray() - Error: Expected ',' or ']'. Position = 3/5"},
      {"[1", "JSONParser:ParseArray() - Error: Expected ',' or ']'. Position = 2/2"},
      {R"({"k":1 2})", "JSONParser:ParseObject() - Error: Expected ',' or '}' after key = 'k'. Position = 7/9"},
      {R"({"k":1)", "JSONParser:ParseObject() - Error: Expected ',' or '}' after key = 'k'. Position = 6/6"},
      {R"(["abc)", "JSONParser:ParseString() - Error: No closing double quote found. Position = 1/5"},
      {R"(["abc")", "JSONParser:ParseString() - Error: No closing double quote found. Position = 1/6"},
      {R"(["a\)", "JSONParser:ParseString() - Error: No closing double quote found. Position = 1/4"},
      {"[[1],{\"x\":[2,}]]", "JSONParser:ParseArray() - Error: Invalid value = ''. Position = 13/16"},
      // A document cut off where a member or element should follow.
      {"[", "JSONParser:ParseArray() - Error: Nothing there. Position = 1/1"},
      {"{", "JSONParser:ParseObject() - Error: Nothing there. Position = 1/1"},
      {"[1,", "JSONParser:ParseArray() - Error: Nothing there. Position = 3/3"},
      {"[1, ", "JSONParser:ParseArray() - Error: Nothing there. Position = 3/4"},
      {R"({"a":1,)", "JSONParser:ParseObject() - Error: Nothing there. Position = 7/7"},
      {"[[", "JSONParser:ParseArray() - Error: Nothing there. Position = 2/2"},
      // Nesting beyond the limit stops at the first bracket too many.
      {deep, "JSONParser:ParseArray() - Error: Nesting deeper than 1000 levels. Position = 1000/1001"},
      {"{\"a\":" + std::string(JSONParser::kMaxDepth, '['),
       "JSONParser:ParseArray() - Error: Nesting deeper than 1000 levels. Position = 1004/1005"},
  };
  // A fresh parser for each case, so no report or tree carries over. The substring keeps messages
  // for the deep inputs short.
  for (const auto& c : cases) {
    JSONParser parser;
    EXPECT_FALSE(parser.LoadFromString(c.text)) << c.text.substr(0, 40);
    EXPECT_EQ(parser.cErrMsg, c.report) << c.text.substr(0, 40);
  }
}

// Hundreds of thousands of brackets, as a broken or hostile peer may send.
TEST(JSONParser, VeryDeepInputGivesAnError) {
  // Three inputs far past the limit: only opening brackets, balanced brackets, and nested object
  // keys. Each must fail with the depth report.
  for (const std::string& text : {std::string(500000, '['), std::string(250000, '[') + std::string(250000, ']'),
                                  [] {
                                    std::string s;
                                    for (int i = 0; i < 200000; ++i) s += "{\"a\":";
                                    return s;
                                  }()}) {
    JSONParser parser;
    EXPECT_FALSE(parser.LoadFromString(text));
    EXPECT_NE(parser.cErrMsg.find("Nesting deeper than 1000 levels"), std::string::npos) << parser.cErrMsg;
  }
  JSONParser parser;
  // Exactly 1000 levels are accepted, and saving without formatting gives back the same 2000
  // bytes.
  const std::string limit = std::string(1000, '[') + std::string(1000, ']');
  EXPECT_TRUE(parser.LoadFromString(limit)) << parser.cErrMsg;
  EXPECT_EQ(parser.SaveToString(false), limit);
}

TEST(JSONParser, RefusalFromTheServer) {
  // Text that starts with "error:" in upper, lower or capitalized form is taken as a refusal. The
  // text itself becomes cErrMsg, and the tree from the earlier load stays.
  for (const char* text : {"ERROR: no such extension", "error:x", "Error:"}) {
    JSONParser parser;
    ASSERT_TRUE(parser.LoadFromString(R"({"kept":1})"));
    EXPECT_FALSE(parser.LoadFromString(text));
    EXPECT_EQ(parser.cErrMsg, text);
    EXPECT_EQ(parser.RootJson()->ValAsObject()->GetLongInt("kept"), 1) << "the tree is left alone";
  }
  JSONParser parser;
  // Without the colon the word is not a refusal, so it fails as ordinary malformed input.
  EXPECT_FALSE(parser.LoadFromString("ERROR"));
  EXPECT_EQ(parser.cErrMsg, "JSONParser:Parse() - Error: Expected '{' or '['. Position = 0/5");
}

TEST(JSONParser, DocumentsThatParse) {
  // Whitespace and a \x01 byte before the root are skipped, and anything after the root container
  // is ignored, even extra closing brackets. Type 5 is an object root and 6 an array root.
  const std::pair<const char*, int> cases[] = {
      {"{}", 5}, {"[]", 6}, {" \r\n{ } ", 5}, {"[ ]", 6}, {R"({"a":1} xyz)", 5}, {"[1]]]", 6}, {"\x01[]", 6},
  };
  for (const auto& [text, type] : cases) {
    JSONParser parser;
    EXPECT_TRUE(parser.LoadFromString(text)) << text << ": " << parser.cErrMsg;
    EXPECT_EQ(parser.cErrMsg, "");
    EXPECT_EQ(parser.RootJson()->JsonType(), type) << text;
  }
}

// A typical answer of the upload server, read the way the upload reads it.
TEST(JSONParser, CallRecordAnswer) {
  // The CR LF between members is plain whitespace. The date text reads back as a Date, and the
  // float member keeps its fraction.
  JSONParser parser;
  ASSERT_TRUE(parser.LoadFromString(
      "{\"ID\":7,\"Tanggal\":\"2024-05-31\",\"Jam\":\"08:15\",\"Ext\":\"201\",\"Line\":\"01\",\r\n"
      " \"NoTelp\":\"1234\",\"Keterangan\":\"LOCAL\",\"Durasi\":\"00:01:05\",\"DurasiDetik\":65,\"Biaya\":1500.5}"))
      << parser.cErrMsg;
  JSONObjectRef o = parser.RootJson()->ValAsObject();
  EXPECT_EQ(o->GetLongInt("ID"), 7);
  EXPECT_EQ(o->GetDate("Tanggal"), (Date{2024, 5, 31}));
  EXPECT_EQ(o->GetString("Jam"), "08:15");
  EXPECT_EQ(o->GetString("Keterangan"), "LOCAL");
  EXPECT_EQ(o->GetLongInt("DurasiDetik"), 65);
  EXPECT_DOUBLE_EQ(o->GetFloat("Biaya"), 1500.5);
  EXPECT_EQ(o->GetString("Missing"), "");
}

// A bare token, the type it must parse to, and the text that value then prints.
struct TokenCase {
  const char* token;
  int type;
  const char* text;
};

TEST(JSONParser, BareTokens) {
  // A lone "-" gives 0, letters after digits end the number, leading zeros drop, and 0x is read as
  // hex. Values beyond the 32-bit int range, a decimal point or an exponent give type 2 (the E in
  // 0x1E counts as one). 1e400 becomes the largest double.
  const TokenCase cases[] = {
      {"7", 1, "7"},
      {"-12", 1, "-12"},
      {"-", 1, "0"},
      {"12x", 1, "12"},
      {"007", 1, "7"},
      {"0x1F", 1, "31"},
      {"0x1E", 2, "30"},  // the E makes it a float
      {"2147483647", 1, "2147483647"},
      {"-2147483648", 1, "-2147483648"},
      {"2147483648", 2, "2147483648"},
      {"12345678901", 2, "12345678901"},
      {"12.50", 2, "12.50"},
      {"-0.5", 2, "-0.5"},
      {"-0.", 2, "0"},
      {"-0.00", 2, "0.00"},
      {"-0e5", 2, "0"},
      {"1.", 2, "1"},
      {"1.5e2", 2, "150"},
      {"1.5E-3", 2, "0.0015"},
      {"1e22", 2, "1e+22"},
      {"1e400", 2, "1.7976931348623157e+308"},
      {"null", 4, "null"},
      {"true", 3, "true"},
      {"false", 3, "false"},
  };
  for (const auto& c : cases) {
    JSONValueRef v = JSONParser::ParseOtherSimpleValue(c.token);
    ASSERT_TRUE(v) << c.token;
    EXPECT_EQ(v->JsonType(), c.type) << c.token;
    EXPECT_EQ(v->ValAsString(), c.text) << c.token;
  }
  // Rejected: empty text, a leading plus or dot, keywords in other letter cases, a cut-off
  // keyword, any other letter, and a quoted string.
  for (const char* bad : {"", "+1", ".5", "True", "NULL", "nul", "x", "\"a\""})
    EXPECT_FALSE(JSONParser::ParseOtherSimpleValue(bad)) << bad;
}

// Strings are single bytes: escapes give one byte each, others pass as they are.
TEST(JSONParser, StringBytes) {
  const std::pair<std::string, std::string> cases[] = {
      {R"("plain")", "plain"},
      {R"("a\"b")", "a\"b"},
      {R"("\\ \/ /")", "\\ / /"},
      {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
      {R"("\u0041\u00e9\u00E9")", "A\xE9\xE9"},
      {R"("\u20ac")", " "},
      {R"("\q")", " "},
      {R"("\u0000")", std::string(1, '\0')},
      {"\"\xE9\x01\x7F\"", "\xE9\x01\x7F"},
      {std::string("\"a\0b\"", 5), std::string("a\0b", 3)},
      {R"("")", ""},
  };
  for (const auto& [json, bytes] : cases) {
    JSONParser parser;
    // Wrapping the string in brackets makes it a valid root; element 1 is the first, since
    // positions count from 1.
    ASSERT_TRUE(parser.LoadFromString("[" + json + "]")) << json << ": " << parser.cErrMsg;
    EXPECT_EQ(parser.RootJson()->ValAsArray()->GetJson(1)->ValAsString(), bytes) << json;
  }
}

// Both "a" members are kept in document order. Lookup by key takes the first, and AllValuesForKey
// reaches the second.
TEST(JSONParser, DuplicateKeysAndNesting) {
  JSONParser parser;
  ASSERT_TRUE(parser.LoadFromString(R"({"a":1,"a":[true,{"b":null}],"A":"x"})"));
  JSONObjectRef o = parser.RootJson()->ValAsObject();
  EXPECT_EQ(o->AllKeys(), (std::vector<std::string>{"a", "a", "A"}));
  EXPECT_EQ(o->GetLongInt("a"), 1);
  JSONArrayRef second = o->AllValuesForKey("a")[1]->ValAsArray();
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->GetJson(1)->ValAsLogic());
  EXPECT_EQ(second->GetJson(2)->ValAsObject()->GetJsonValue("b")->JsonType(), 4);
}

// The failed load keeps what it built: the outer array holds 1 and the inner array, which holds
// only the 2 read before x.
TEST(JSONParser, FailureKeepsWhatWasReadAndReuseStartsAfresh) {
  JSONParser parser;
  EXPECT_FALSE(parser.LoadFromString("[1,[2,x]]"));
  JSONArrayRef root = parser.RootJson()->ValAsArray();
  ASSERT_EQ(root->Size(), 2);
  EXPECT_EQ(root->GetJson(2)->ValAsArray()->Size(), 1);

  // The next load clears the old report and replaces the partial tree.
  EXPECT_TRUE(parser.LoadFromString(R"({"b":2})"));
  EXPECT_EQ(parser.cErrMsg, "");
  EXPECT_EQ(parser.RootJson()->ValAsObject()->GetLongInt("b"), 2);
}

// With an argument, RootJson stores an array or object value as given and returns it. Any other
// value resets the root to an empty object.
TEST(JSONParser, RootJsonTakesOnlyContainers) {
  JSONParser parser;
  auto array = JSONValue::New(JSONArray::New());
  EXPECT_EQ(parser.RootJson(array), array);
  EXPECT_EQ(parser.RootJson(JSONValue::New(5))->JsonType(), 5) << "a number resets to an empty object";
  EXPECT_EQ(parser.RootJson()->ValAsObject()->Size(), 0);
  // InitRootJson(true) starts over with an empty array root.
  parser.InitRootJson(true);
  EXPECT_EQ(parser.RootJson()->JsonType(), 6);
}

// Formatted output uses four-space indents, a space on each side of the colon, and CR LF line
// ends, including after the closing brace.
TEST(JSONParser, Files) {
  test::TempHome home;
  const auto file = home.path() / "answer.json";
  JSONParser writer;
  ASSERT_TRUE(writer.LoadFromString(R"({"ID":7,"Jam":"08:15"})"));
  ASSERT_TRUE(writer.SaveToFile(file, true));
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "{\r\n    \"ID\" : 7,\r\n    \"Jam\" : \"08:15\"\r\n}\r\n");

  JSONParser reader;
  ASSERT_TRUE(reader.LoadFromFile(file));
  EXPECT_EQ(reader.RootJson()->ValAsObject()->GetString("Jam"), "08:15");

  // Unreadable or empty files give false and touch neither report nor tree.
  reader.cErrMsg = "before";
  // An empty file, a missing file and a directory each fail without parsing. cErrMsg keeps the
  // marker set above, and the tree from the first load stays.
  std::ofstream(home.path() / "empty.json").close();
  EXPECT_FALSE(reader.LoadFromFile(home.path() / "empty.json"));
  EXPECT_FALSE(reader.LoadFromFile(home.path() / "missing.json"));
  EXPECT_FALSE(reader.LoadFromFile(home.path()));
  EXPECT_EQ(reader.cErrMsg, "before");
  EXPECT_EQ(reader.RootJson()->ValAsObject()->GetLongInt("ID"), 7);
  // A path inside a directory that does not exist cannot be written, so SaveToFile returns false.
  EXPECT_FALSE(writer.SaveToFile(home.path() / "no-such-dir" / "x.json", false));
}

}  // namespace
}  // namespace kx
