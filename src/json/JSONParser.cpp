/*
 * Reads a JSON document from a byte buffer into a tree of value, object and array nodes under
 * root_. LoadFromString and LoadFromMemory fill buffer_, then Parse checks the first non-blank
 * byte and calls ParseObject or ParseArray. Both run ParseList and pass each member to ParseValue,
 * which goes into nested containers with a depth that stops at kMaxDepth. Errors go through
 * SetErr, which clears ok_ and writes cErrMsg; every loop checks ok_, so the first error ends the
 * parse and leaves the partly filled tree in root_. All positions are byte offsets into buffer_.
 */
#include "JSONParser.h"

#include <cstring>

#include "NumberText.h"

namespace kx {
namespace {

// Bytes that end a bare token (null, true, false, numbers).
struct TokenEnds {
  // Indexed by the unsigned byte value: control bytes, space and the four bytes ",}]:" end a
  // token.
  bool ends[256] = {};
  TokenEnds() {
    for (int c = 0; c <= 32; ++c) ends[c] = true;
    // So in "12," the token is "12".
    for (unsigned char c : std::string_view(",}]:")) ends[c] = true;
  }
};
const TokenEnds kTokenEnds;

// The hexadecimal number at the start of the digits; 0 when there is none.
unsigned HexValue(std::string_view digits) {
  unsigned v = 0;
  for (char c : digits) {
    unsigned d;
    if (c >= '0' && c <= '9')
      d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      d = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      d = static_cast<unsigned>(c - 'A' + 10);
    else
      break;
    // Example: "1aZ" gives 0x1a = 26, since 'Z' stops the scan.
    v = v * 16 + d;
  }
  return v;
}

}  // namespace

// Values made by the reader skip the setters: they are new, so they cannot
// close a cycle, and the reader knows their type already.
JSONValueRef JSONParser::MakeValue(int type, JSONUsual stored) {
  JSONValueRef v(new JSONValue);
  v->type_ = type;
  v->stored_ = std::move(stored);
  return v;
}

JSONParser::JSONParser() { InitRootJson(false); }

void JSONParser::InitRootJson(bool array) {
  // Either way the root is a value wrapping a new, empty container.
  root_ = array ? JSONValue::New(JSONArray::New()) : JSONValue::New(JSONObject::New());
}

JSONValueRef JSONParser::RootJson(JSONValueRef root) {
  // Anything other than an object or array value is replaced by a new empty object root; the root
  // now in use is returned.
  if (root && (root->JsonType() == JSONValue::Object || root->JsonType() == JSONValue::Array))
    root_ = std::move(root);
  else
    InitRootJson(false);
  return root_;
}

bool JSONParser::LoadFromString(std::string_view text) {
  static constexpr std::string_view kRefusal = "ERROR:";
  // Text starting with "ERROR:" in any letter case is not parsed: the whole text becomes cErrMsg
  // and false is returned, e.g. "error: timeout".
  if (text.size() >= kRefusal.size()) {
    bool refused = true;
    for (std::size_t i = 0; i < kRefusal.size() && refused; ++i) {
      char c = text[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      refused = c == kRefusal[i];
    }
    if (refused) {
      cErrMsg = std::string(text);
      return false;
    }
  }
  return LoadFromMemory(text.data(), text.size());
}

bool JSONParser::LoadFromMemory(const char* data, std::size_t length) {
  // Parse reads only buffer_, never the caller's pointer.
  buffer_.Assign(data, length);
  return Parse();
}

void JSONParser::SetErr(std::string_view function, std::string_view message, std::size_t offset) {
  ok_ = false;
  cErrMsg = "JSONParser:";
  cErrMsg += function;
  cErrMsg += " - Error: ";
  cErrMsg += message;
  // Example: an empty buffer gives "JSONParser:Parse() - Error: Empty buffer. Position = 0/0".
  cErrMsg += ". Position = " + std::to_string(offset) + "/" + std::to_string(buffer_.Length());
}

bool JSONParser::Parse() {
  // Reset so that a reused parser keeps no earlier error.
  ok_ = true;
  cErrMsg.clear();
  const std::size_t n = buffer_.Length();
  std::size_t start = 0;
  bool arrayDocument = false;
  if (n == 0) {
    SetErr("Parse()", "Empty buffer", 0);
  } else {
    start = SkipEmpty(0);
    if (start >= n)
      SetErr("Parse()", "No JSON object/array found", n);
    else if (buffer_.Data()[start] == '[')
      arrayDocument = true;
    else if (buffer_.Data()[start] != '{')
      SetErr("Parse()", "Expected '{' or '['", start);
  }
  // Rebuilt even on failure, so a failed start leaves an empty object root.
  InitRootJson(arrayDocument);
  if (ok_) {
    // Whatever follows the root's closing bracket is not looked at.
    if (arrayDocument)
      ParseArray(start, *root_->ValAsArray(), 1);
    else
      ParseObject(start, *root_->ValAsObject(), 1);
  }
  return ok_;
}

std::size_t JSONParser::SkipEmpty(std::size_t offset) const {
  const std::size_t n = buffer_.Length();
  const unsigned char* d = reinterpret_cast<const unsigned char*>(buffer_.Data());
  while (offset < n && d[offset] <= 32) ++offset;
  return offset;
}

std::size_t JSONParser::GetStringAt(std::size_t offset, std::string_view& token) const {
  const std::size_t n = buffer_.Length();
  const unsigned char* d = reinterpret_cast<const unsigned char*>(buffer_.Data());
  std::size_t end = offset;
  while (end < n && !kTokenEnds.ends[d[end]]) ++end;
  token = std::string_view(buffer_.Data() + offset, end - offset);
  return end;
}

std::size_t JSONParser::ParseString(std::size_t offset, std::string& text) {
  text.clear();
  const char* d = buffer_.Data();
  const std::size_t n = buffer_.Length();
  // The quote is searched forward from offset, not required right at it.
  const void* quote = offset < n ? std::memchr(d + offset, '"', n - offset) : nullptr;
  if (!quote) {
    SetErr("ParseString()", "No opening double quote found", offset);
    return n;
  }
  std::size_t i = static_cast<std::size_t>(static_cast<const char*>(quote) - d) + 1;
  bool closed = false;
  while (i < n) {
    const std::size_t run = i;
    while (i < n && d[i] != '"' && d[i] != '\\') ++i;
    // Runs without escapes are copied in one append.
    text.append(d + run, i - run);
    if (i >= n) break;
    if (d[i++] == '"') {
      closed = true;
      break;
    }
    if (i >= n) break;
    switch (const char e = d[i++]) {
      case 'b':
        text += '\b';
        break;
      case 'f':
        text += '\f';
        break;
      case 'n':
        text += '\n';
        break;
      case 'r':
        text += '\r';
        break;
      case 't':
        text += '\t';
        break;
      case '"':
      case '\\':
      case '/':
        text += e;
        break;
      case 'u': {
        // Single bytes only: no surrogate pairs, no multi-byte encoding.
        const std::size_t end = std::min(i + 4, n);
        const unsigned code = HexValue(std::string_view(d + i, end - i));
        i = end;
        text += code < 256 ? static_cast<char>(code) : ' ';
        break;
      }
      default:
        // An unknown escape such as \x becomes a space.
        text += ' ';
        break;
    }
  }
  // A closing quote as the very last byte counts as missing too: nothing
  // valid can end there.
  if (!closed || i >= n) {
    text.clear();
    SetErr("ParseString()", "No closing double quote found", offset);
    // Returning n makes the caller stop at the end of the buffer.
    return n;
  }
  return i;
}

JSONValueRef JSONParser::ParseOtherSimpleValue(std::string_view token) {
  // A null is stored with type Null and an integer 0 as payload.
  if (token == "null") return MakeValue(JSONValue::Null, std::int32_t{0});
  if (token == "true") return MakeValue(JSONValue::Logic, true);
  if (token == "false") return MakeValue(JSONValue::Logic, false);
  // Tokens such as "+1" or "abc" give an empty reference, which ParseValue reports as an invalid
  // value.
  if (token.empty() || !((token[0] >= '0' && token[0] <= '9') || token[0] == '-')) return {};
  const LeadingNumber number = ReadLeadingNumber(token);
  // Any '.', 'e' or 'E' makes the token a float, whatever its size.
  if (token.find_first_of(".eE") != std::string_view::npos)
    return MakeValue(JSONValue::Float, JSONFloat{number.value, number.decimals});
  // Beyond 32 bits the number is kept as a float without decimals, so that
  // nothing of it is lost.
  if (number.value < -2147483648.0 || number.value > 2147483647.0)
    return MakeValue(JSONValue::Float, JSONFloat{number.value, 0});
  return MakeValue(JSONValue::Integer, static_cast<std::int32_t>(number.value));
}

template <class Sink>
std::size_t JSONParser::ParseValue(std::size_t offset, int depth, const char* function, const std::string* key,
                                   const Sink& sink) {
  const std::size_t n = buffer_.Length();
  const char c = offset < n ? buffer_.Data()[offset] : '\0';
  if (offset < n && (c == '{' || c == '[')) {
    // The root container is depth 1, and each nested one adds 1.
    if (depth >= kMaxDepth) {
      SetErr(function, "Nesting deeper than " + std::to_string(kMaxDepth) + " levels", offset);
      // ok_ is now false, so the enclosing ParseList stops after this member.
      return offset;
    }
    // The container joins its parent before it is filled, so a failure
    // leaves what was read so far in the tree.
    if (c == '{') {
      JSONObjectRef object = JSONObject::New();
      sink(MakeValue(JSONValue::Object, object));
      return ParseObject(offset, *object, depth + 1);
    }
    JSONArrayRef array = JSONArray::New();
    sink(MakeValue(JSONValue::Array, array));
    return ParseArray(offset, *array, depth + 1);
  }
  if (offset < n && c == '"') {
    std::string text;
    // On failure ParseString returns n and clears ok_, which ends the enclosing list.
    offset = ParseString(offset, text);
    sink(MakeValue(JSONValue::String, std::move(text)));
    return offset;
  }
  std::string_view token;
  const std::size_t start = offset;
  offset = GetStringAt(offset, token);
  // At a ',' the token is empty, giving the message "Invalid value = ''".
  JSONValueRef value = ParseOtherSimpleValue(token);
  if (!value) {
    std::string message = "Invalid value = '" + std::string(token) + "'";
    if (key) message += " for key = '" + *key + "'";
    SetErr(function, message, start);
    return offset;
  }
  sink(std::move(value));
  return offset;
}

template <class Member>
std::size_t JSONParser::ParseList(std::size_t offset, const ListSyntax& syntax, const Member& member) {
  const char* d = buffer_.Data();
  const std::size_t n = buffer_.Length();
  // Like the quote in ParseString, the opening bracket is searched forward from offset.
  const void* open = offset < n ? std::memchr(d + offset, syntax.open, n - offset) : nullptr;
  if (!open) {
    SetErr(syntax.function, std::string("Could not find starting '") + syntax.open + "'", offset);
    return n;
  }
  offset = static_cast<std::size_t>(static_cast<const char*>(open) - d) + 1;
  bool first = true;
  // Runs until the closing bracket or an error: running out of data is an
  // error too, so a cut-off document never passes as complete.
  while (ok_) {
    const std::size_t memberStart = offset;
    offset = SkipEmpty(offset);
    if (offset >= n) {
      SetErr(syntax.function, "Nothing there", memberStart);
      break;
    }
    if (d[offset] == syntax.close) {
      // "[]" is accepted, but a close right after a comma, as in "[1,]", is an error; offset still
      // moves past it.
      if (!first)
        SetErr(syntax.function, std::string("End of ") + syntax.name + " '" + syntax.close + "' not allowed", offset);
      ++offset;
      break;
    }
    const std::string* key = nullptr;
    // The callback returns the offset after the member and may point key at the key it read, for
    // later messages.
    offset = member(offset, key);
    if (!ok_) break;
    offset = SkipEmpty(offset);
    // After a member only a comma or the closing bracket may follow.
    if (offset < n && d[offset] == ',') {
      ++offset;
      first = false;
    } else if (offset < n && d[offset] == syntax.close) {
      ++offset;
      break;
    } else {
      std::string message = std::string("Expected ',' or '") + syntax.close + "'";
      if (key) message += " after key = '" + *key + "'";
      // With ok_ now false the loop ends at its next check.
      SetErr(syntax.function, message, offset);
    }
  }
  return offset;
}

std::size_t JSONParser::ParseArray(std::size_t offset, JSONArray& array, int depth) {
  static constexpr ListSyntax kArray{'[', ']', "array", "ParseArray()"};
  return ParseList(offset, kArray, [&](std::size_t at, const std::string*&) {
    return ParseValue(at, depth, kArray.function, nullptr,
                      [&](JSONValueRef v) { array.values_.push_back(std::move(v)); });
  });
}

std::size_t JSONParser::ParseObject(std::size_t offset, JSONObject& object, int depth) {
  static constexpr ListSyntax kObject{'{', '}', "object", "ParseObject()"};
  const char* d = buffer_.Data();
  const std::size_t n = buffer_.Length();
  // Declared outside the callback so that the pointer handed back through keyRead stays valid
  // while ParseList builds its messages.
  std::string key;
  return ParseList(offset, kObject, [&](std::size_t at, const std::string*& keyRead) {
    // ParseList has already checked that at is inside the buffer.
    if (d[at] != '"') {
      SetErr(kObject.function, "Expected a key - string enclosed by double quotes", at);
      return at;
    }
    at = ParseString(at, key);
    if (!ok_ || key.empty()) {
      SetErr(kObject.function, "Empty key", at);  // replaces a string error
      return at;
    }
    keyRead = &key;
    at = SkipEmpty(at);
    if (at >= n || d[at] != ':') {
      SetErr(kObject.function, "No colon ':' found for key '" + key + "'", at);
      return at;
    }
    // The value may follow blanks after the colon.
    return ParseValue(SkipEmpty(at + 1), depth, kObject.function, &key, [&](JSONValueRef v) {
      // The key is stored only once the value exists, so both vectors stay the same length;
      // repeated keys are all kept.
      object.keys_.push_back(key);
      object.values_.push_back(std::move(v));
    });
  });
}

}  // namespace kx
