/*
 * Implements the typed JSON value. Every setter goes through Store, which swaps in the new
 * JSONUsual, records the type tag and links the value to any object or array it now holds. The
 * reading accessors look at which kind the JSONUsual holds rather than at the tag, and convert
 * between kinds: texts through ReadLeadingNumber, floats through ToInt32, and dates through
 * DateFromText on the value's text.
 */
#include "JSONValue.h"

#include <charconv>
#include <cstdio>
#include <type_traits>

#include "JSONArray.h"
#include "JSONGraph.h"
#include "JSONObject.h"
#include "NumberText.h"

namespace kx {
namespace {

// Reads exactly len decimal digits from pos into out; any non-digit fails. Callers check the text
// length first, so pos + len is always in range. For example, "12" gives 12.
bool ReadDigits(std::string_view text, std::size_t pos, std::size_t len, int& out) {
  out = 0;
  for (std::size_t i = pos; i < pos + len; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

// Picks the layout by length alone. For 10 and 19 the separators at offsets 4 and 7 are skipped
// without being checked, and the time part of 19 is never read. A failed digit read or an invalid
// date gives the default Date{}.
Date DateFromText(std::string_view text) {
  Date d;
  bool ok = false;
  if (text.size() == 8)
    ok = ReadDigits(text, 0, 4, d.year) && ReadDigits(text, 4, 2, d.month) && ReadDigits(text, 6, 2, d.day);
  else if (text.size() == 10 || text.size() == 19)
    ok = ReadDigits(text, 0, 4, d.year) && ReadDigits(text, 5, 2, d.month) && ReadDigits(text, 8, 2, d.day);
  return ok && d.IsValid() ? d : Date{};
}

}  // namespace

// The constructor is private, so values are made here. Setting through ValAsUsual means the
// default empty JSONUsual takes the null path.
JSONValueRef JSONValue::New(JSONUsual initial) {
  JSONValueRef value(new JSONValue);
  value->ValAsUsual(initial);
  return value;
}

void JSONValue::Store(int type, JSONUsual value) {
  // The old value goes only after the new one is in place, so a release it
  // sets off sees a consistent tree.
  JSONUsual old = std::exchange(stored_, std::move(value));
  type_ = type;
  // Only object and array values are linked to their container node in the graph. This requires
  // the held kind to match the tag: Object with a JSONObjectRef, Array with a JSONArrayRef.
  if (JSONNode* target = type == Object  ? static_cast<JSONNode*>(JSONGraph::Raw(*stored_.Get<JSONObjectRef>()))
                         : type == Array ? static_cast<JSONNode*>(JSONGraph::Raw(*stored_.Get<JSONArrayRef>()))
                                         : nullptr)
    JSONGraph::Linked(this, target);
}

// Null holds the integer 0, so numeric reads of a null give 0 and ValAsLogic gives false.
void JSONValue::SetJsonTypeAsNull() { Store(Null, std::int32_t{0}); }

void JSONValue::ValAsUsual(const JSONUsual& value) {
  std::visit(
      [&](const auto& held) {
        using H = std::decay_t<decltype(held)>;
        // A monostate or a JSONValueRef reaches the final branch and makes the value null; a Date
        // goes through ValAsDate and is stored as text.
        if constexpr (std::is_same_v<H, bool>)
          ValAsLogic(held);
        else if constexpr (std::is_same_v<H, std::int32_t>)
          ValAsLongInt(held);
        else if constexpr (std::is_same_v<H, JSONFloat>)
          ValAsFloat(held);
        else if constexpr (std::is_same_v<H, Date>)
          ValAsDate(held);
        else if constexpr (std::is_same_v<H, std::string>)
          ValAsString(held);
        else if constexpr (std::is_same_v<H, JSONObjectRef>)
          ValAsObject(held);
        else if constexpr (std::is_same_v<H, JSONArrayRef>)
          ValAsArray(held);
        else
          SetJsonTypeAsNull();
      },
      value.Value());
}

// Only kinds whose text has to be built are switched on; String and Integer fall through to the
// held kind. A float {12.5, 2} gives "12.50".
std::string JSONValue::ValAsString() const {
  switch (type_) {
    case Float:
      return FormatFloat(*stored_.Get<JSONFloat>());
    case Logic:
      return ValAsLogic() ? "true" : "false";
    case Null:
      return "null";
    case Object:
      return "<JSONObject; Size = " + std::to_string(ValAsObject()->Size()) + ">";
    case Array:
      return "<JSONArray; Size = " + std::to_string(ValAsArray()->Size()) + ">";
  }
  if (auto* s = stored_.Get<std::string>()) return *s;
  if (auto* i = stored_.Get<std::int32_t>()) return std::to_string(*i);
  return "";
}

void JSONValue::ValAsString(std::string text) { Store(String, std::move(text)); }

std::int32_t JSONValue::ValAsLongInt() const {
  if (auto* i = stored_.Get<std::int32_t>()) return *i;
  // A text goes through the lenient reader and is then clamped, so "12abc" gives 12 and "0x1F"
  // gives 31.
  if (auto* s = stored_.Get<std::string>()) return ToInt32(ReadLeadingNumber(*s).value);
  if (auto* f = stored_.Get<JSONFloat>()) return ToInt32(f->value);
  if (auto* b = stored_.Get<bool>()) return *b ? 1 : 0;
  return 0;
}

void JSONValue::ValAsLongInt(std::int32_t number) { Store(Integer, number); }

double JSONValue::ValAsFloat() const {
  if (auto* f = stored_.Get<JSONFloat>()) return f->value;
  if (auto* i = stored_.Get<std::int32_t>()) return *i;
  if (auto* s = stored_.Get<std::string>()) return ReadLeadingNumber(*s).value;
  if (auto* b = stored_.Get<bool>()) return *b ? 1 : 0;
  return 0;
}

void JSONValue::ValAsFloat(double number) { Store(Float, JSONFloat{number, -1}); }
void JSONValue::ValAsFloat(const JSONFloat& number) { Store(Float, number); }

bool JSONValue::ValAsLogic() const {
  if (auto* b = stored_.Get<bool>()) return *b;
  // Only an exact 1 counts: the text "true", the text "1.0" and the integer 2 all give false.
  if (auto* s = stored_.Get<std::string>()) return *s == "1";
  if (auto* i = stored_.Get<std::int32_t>()) return *i == 1;
  if (auto* f = stored_.Get<JSONFloat>()) return f->value == 1;
  return false;
}

void JSONValue::ValAsLogic(bool flag) { Store(Logic, flag); }

// Goes through ValAsString, so any kind is tried as a date; an eight-digit integer parses as
// YYYYMMDD.
Date JSONValue::ValAsDate() const { return DateFromText(ValAsString()); }

void JSONValue::ValAsDate(const Date& date) {
  char buf[48];
  // The buffer leaves room for year, month or day values wider than their minimum field widths.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date.year, date.month, date.day);
  Store(String, std::string(buf));
}

JSONObjectRef JSONValue::ValAsObject() const { return Held<JSONObjectRef>(); }
void JSONValue::ValAsObject(JSONObjectRef object) { Hold(Object, std::move(object)); }
JSONArrayRef JSONValue::ValAsArray() const { return Held<JSONArrayRef>(); }
void JSONValue::ValAsArray(JSONArrayRef array) { Hold(Array, std::move(array)); }

template <class Ref>
Ref JSONValue::Held() const {
  // A value of any other kind, null included, gives an empty reference.
  auto* held = stored_.Get<Ref>();
  return held ? *held : Ref();
}

template <class Ref>
void JSONValue::Hold(int type, Ref container) {
  // An empty reference makes the value null instead of being stored. So a value tagged Object or
  // Array always holds a real container, which the writer dereferences without checking.
  if (container)
    Store(type, std::move(container));
  else
    SetJsonTypeAsNull();
}

}  // namespace kx
