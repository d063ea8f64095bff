#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "JSONArray.h"
#include "JSONBuffer.h"
#include "JSONObject.h"
#include "JSONValue.h"

namespace kx {

// Reads JSON text into a value tree and writes a tree back as JSON text.
// The dialect is narrow on purpose: the top level is an object or an array,
// text is single bytes without any Unicode decoding ("\u" below 256 gives that
// byte, anything else a blank), numbers are 32-bit integers or floats.
// Failures never raise: the call returns false and cErrMsg says
// "JSONParser:<function> - Error: <message>. Position = <offset>/<length>".
class JSONParser {
 public:
  // Objects and arrays nested deeper than this are refused by the reader and
  // the writer, so no input can exhaust the stack.
  static constexpr int kMaxDepth = 1000;

  JSONParser();
  JSONParser(const JSONParser&) = delete;
  JSONParser& operator=(const JSONParser&) = delete;

  // Text of the last error; empty after a successful Parse or SaveToMemory.
  std::string cErrMsg;
  // The writer puts a backslash before "/" only when set; a backslash itself
  // is always escaped, or reading the text back would take it as an escape.
  bool lEscapeSlashesOnOutput = false;

  // The tree; always of type object or array (ValAsObject of an array root
  // gives none).
  JSONValueRef RootJson() const { return root_; }
  // Takes the value as the new root if it is an object or an array, else
  // starts an empty object. Returns the root in force.
  JSONValueRef RootJson(JSONValueRef root);
  void InitRootJson(bool array);

  // A text starting with "ERROR:" (any case) is a refusal from the other
  // side: it becomes cErrMsg as it is and nothing is parsed.
  bool LoadFromString(std::string_view text);
  bool LoadFromMemory(const char* data, std::size_t length);
  // A file that cannot be read whole, or is empty, gives false and leaves
  // cErrMsg and the tree alone.
  bool LoadFromFile(const std::filesystem::path& file);
  bool Parse();

  // Writes the tree into the buffer: formatted with CR LF line ends, four
  // blanks per level and " : " after keys, or without any blanks.
  bool SaveToMemory(bool formatted);
  std::string SaveToString(bool formatted);
  bool SaveToFile(const std::filesystem::path& file, bool formatted);

  // null, true, false or a number ("-" or a digit first); none otherwise.
  static JSONValueRef ParseOtherSimpleValue(std::string_view token);
  // The text in double quotes, escaped so that the result is pure ASCII.
  std::string GetQuotedJsonString(std::string_view text) const;

 private:
  static JSONValueRef MakeValue(int type, JSONUsual stored);
  std::size_t SkipEmpty(std::size_t offset) const;
  std::size_t GetStringAt(std::size_t offset, std::string_view& token) const;
  std::size_t ParseString(std::size_t offset, std::string& text);
  std::size_t ParseObject(std::size_t offset, JSONObject& object, int depth);
  std::size_t ParseArray(std::size_t offset, JSONArray& array, int depth);
  struct ListSyntax {
    char open, close;
    const char* name;
    const char* function;
  };
  template <class Member>
  std::size_t ParseList(std::size_t offset, const ListSyntax& syntax, const Member& member);
  template <class Sink>
  std::size_t ParseValue(std::size_t offset, int depth, const char* function, const std::string* key, const Sink& sink);
  void SetErr(std::string_view function, std::string_view message, std::size_t offset);

  void WriteValue(const JSONValue& value, int level, bool formatted, int depth);
  void WriteObject(const JSONObject& object, int level, bool formatted, int depth);
  void WriteArray(const JSONArray& array, int level, bool formatted, int depth);
  template <class Member>
  void WriteList(char open, char close, std::size_t count, int level, bool formatted, const Member& member);
  void WriteQuoted(std::string_view text);
  bool Deeper(int depth, const char* function);

  JSONValueRef root_;
  JSONBuffer buffer_;
  bool ok_ = true;
};

}  // namespace kx
