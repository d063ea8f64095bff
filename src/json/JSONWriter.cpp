// The writing half of JSONParser: the tree back to JSON text, pure ASCII.
#include <charconv>
#include <cmath>

#include "JSONParser.h"
#include "NumberText.h"

namespace kx {
namespace {

// How a byte is written inside quotes: 0 as it is, 'u' as \u00XX, 's' (the
// slash) with a backslash only when asked, any other letter as a backslash
// followed by that letter. A backslash is always escaped: written bare it
// would swallow the byte after it when read back.
struct EscapeTable {
  // Zero means "write as is". Every printable ASCII byte keeps zero unless it is set below.
  char code[256] = {};
  EscapeTable() {
    for (int c = 0; c < 256; ++c)
      if (c < 32 || c > 126) code[c] = 'u';
    code['"'] = '"';
    code['\\'] = '\\';
    code['/'] = 's';
    code['\b'] = 'b';
    code['\f'] = 'f';
    code['\n'] = 'n';
    code['\r'] = 'r';
    code['\t'] = 't';
  }
};
// Built once at static initialisation and only read afterwards by every Quote call.
const EscapeTable kEscapes;

template <class Put>
void Quote(std::string_view text, bool escapeSlashes, const Put& put) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  put("\"", 1);
  const char* p = text.data();
  // Start of the pending run of bytes that need no escape. Such a run is flushed with one put call
  // only when an escaped byte or the end arrives.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    const char code = kEscapes.code[c];
    // With slash escaping off, a slash simply stays in the current run.
    if (code == 0 || (code == 's' && !escapeSlashes)) continue;
    put(p + run, i - run);
    run = i + 1;
    if (code == 'u') {
      const char u[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
      put(u, 6);
    } else {
      // The slash is marked 's' in the table and is mapped back to '/' here.
      const char e[2] = {'\\', code == 's' ? '/' : code};
      put(e, 2);
    }
  }
  // Flushes whatever followed the last escaped byte; this may be zero bytes. For a"b the calls
  // are: quote, a, backslash-quote, b, quote.
  put(p + run, text.size() - run);
  put("\"", 1);
}

}  // namespace

std::string JSONParser::GetQuotedJsonString(std::string_view text) const {
  std::string quoted;
  // Reserves as if nothing needs escaping; escapes make the string grow past this.
  quoted.reserve(text.size() + 2);
  Quote(text, lEscapeSlashesOnOutput, [&](const char* bytes, std::size_t n) { quoted.append(bytes, n); });
  return quoted;
}

void JSONParser::WriteQuoted(std::string_view text) {
  Quote(text, lEscapeSlashesOnOutput, [&](const char* bytes, std::size_t n) { buffer_.Append(bytes, n); });
}

bool JSONParser::SaveToMemory(bool formatted) {
  // Resets the state on every call, so an earlier failure does not block this write.
  ok_ = true;
  cErrMsg.clear();
  buffer_.Clear();
  // Starts at level -1 so that the root container is written at level 0, with no indentation of
  // its own.
  WriteValue(*root_, -1, formatted, 0);
  return ok_;
}

std::string JSONParser::SaveToString(bool formatted) {
  // On a failure the partly written buffer is dropped and an empty string is returned.
  if (!SaveToMemory(formatted) || buffer_.Length() == 0) return "";
  return std::string(buffer_.Data(), buffer_.Length());
}

bool JSONParser::Deeper(int depth, const char* function) {
  // Depth counts the containers entered, and the root is depth 1. Once SetErr has run, the ok_
  // check in WriteValue stops every later value.
  if (depth <= kMaxDepth) return false;
  // Also where a container that holds itself ends up.
  SetErr(function, "Nesting deeper than " + std::to_string(kMaxDepth) + " levels", buffer_.Length());
  return true;
}

void JSONParser::WriteValue(const JSONValue& value, int level, bool formatted, int depth) {
  if (!ok_) return;
  const JSONUsual& stored = value.ValAsUsual();
  switch (value.JsonType()) {
    case JSONValue::Integer: {
      // Sixteen bytes hold the longest 32-bit integer, "-2147483648", which has 11 characters.
      char digits[16];
      auto r = std::to_chars(digits, digits + sizeof digits, *stored.Get<std::int32_t>());
      buffer_.Append(digits, static_cast<std::size_t>(r.ptr - digits));
      return;
    }
    case JSONValue::Float: {
      // JSON has no infinity or NaN; only a computed number can be one.
      const JSONFloat& f = *stored.Get<JSONFloat>();
      buffer_.Append(std::isfinite(f.value) ? FormatFloat(f) : "null");
      return;
    }
    case JSONValue::Logic:
      buffer_.Append(*stored.Get<bool>() ? "true" : "false");
      return;
    case JSONValue::Null:
      buffer_.Append("null");
      return;
    case JSONValue::Object:
      // Entering a container raises both the indentation level and the depth by one.
      WriteObject(**stored.Get<JSONObjectRef>(), level + 1, formatted, depth + 1);
      return;
    case JSONValue::Array:
      WriteArray(**stored.Get<JSONArrayRef>(), level + 1, formatted, depth + 1);
      return;
    default:
      // The remaining tag is String, which holds a std::string.
      WriteQuoted(*stored.Get<std::string>());
      return;
  }
}

template <class Member>
void JSONParser::WriteList(char open, char close, std::size_t count, int level, bool formatted, const Member& member) {
  // At level 2, members get 12 blanks and the closing bracket 8; a negative level is treated as 0.
  const std::size_t indent = level > 0 ? 4 * static_cast<std::size_t>(level) : 0;
  buffer_.Append(open);
  if (formatted) buffer_.Append("\r\n");
  for (std::size_t i = 0; i < count; ++i) {
    if (formatted) buffer_.AppendRepeated(' ', indent + 4);
    member(i);
    if (i + 1 < count) buffer_.Append(',');
    if (formatted) buffer_.Append("\r\n");
  }
  if (formatted) buffer_.AppendRepeated(' ', indent);
  buffer_.Append(close);
  // Only the top container (level 0) ends with a line break. Nested ones are followed by their
  // parent's comma and line break.
  if (formatted && level <= 0) buffer_.Append("\r\n");
}

void JSONParser::WriteObject(const JSONObject& object, int level, bool formatted, int depth) {
  if (Deeper(depth, "WriteObject()")) return;
  // keys_ and values_ are parallel and indexed together. Passing the member's level on lets
  // WriteValue add one for a nested container.
  WriteList('{', '}', object.values_.size(), level, formatted, [&](std::size_t i) {
    WriteQuoted(object.keys_[i]);
    buffer_.Append(formatted ? " : " : ":");
    WriteValue(*object.values_[i], level, formatted, depth);
  });
}

void JSONParser::WriteArray(const JSONArray& array, int level, bool formatted, int depth) {
  if (Deeper(depth, "WriteArray()")) return;
  WriteList('[', ']', array.values_.size(), level, formatted,
            [&](std::size_t i) { WriteValue(*array.values_[i], level, formatted, depth); });
}

}  // namespace kx
