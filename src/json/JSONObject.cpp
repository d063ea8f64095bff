/*
 * Keeps an object's members in two parallel vectors, keys_ and values_, where the same index holds
 * one key and its value; each add appends to both and each removal erases the same index from
 * both. Adds go through JSONGraph::Linked, so a value that leads back to this object gets its
 * cycle marked. Key lookups use Find, a linear scan for the first exact match, and positional
 * lookups take 1-based positions. The typed getters share ReadOr, which returns the getter's
 * default when the member is missing.
 */
#include "JSONObject.h"

#include "JSONGraph.h"
#include "JSONValue.h"

namespace kx {

JSONObjectRef JSONObject::New() { return JSONObjectRef(new JSONObject); }

bool JSONObject::Clear() {
  // Released only once the object is empty, for the same reason as Remove.
  auto values = std::move(values_);
  // The moved-from vector is cleared so its state is known; the local copy holds the references
  // until return, after keys_ is emptied too.
  values_.clear();
  keys_.clear();
  return true;
}

JSONValueRef JSONObject::Add(std::string key, JSONValueRef value) {
  // An empty reference is replaced by a fresh value, so every member holds a node.
  if (!value) value = JSONValue::New();
  keys_.push_back(std::move(key));
  values_.push_back(value);
  // Called with the edge already stored; if the value reaches this object, every node on that
  // cycle is marked for later collection.
  JSONGraph::Linked(this, JSONGraph::Raw(value));
  return value;
}

JSONValueRef JSONObject::Add(std::string key, const JSONUsual& value) {
  // A JSONUsual that already holds a value reference is shared rather than wrapped.
  if (auto* ref = value.Get<JSONValueRef>()) return Add(std::move(key), *ref);
  return Add(std::move(key), JSONValue::New(value));
}

void JSONObject::AddArray(const std::vector<std::string>& keys, const std::vector<JSONUsual>& values) {
  // Example: keys {a, b, c} with values {1, 2} give a=1, b=2 and c from an empty JSONUsual; a
  // third value with only two keys would be skipped.
  for (std::size_t i = 0; i < keys.size(); ++i) Add(keys[i], i < values.size() ? values[i] : JSONUsual());
}

int JSONObject::Find(std::string_view key) const {
  for (std::size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] == key) return static_cast<int>(i);
  // The index is 0-based, unlike the public positions; -1 means no match.
  return -1;
}

JSONValueRef JSONObject::GetJsonValue(std::string_view key) const {
  int i = Find(key);
  // Returns a reference that shares the member's node.
  return i < 0 ? JSONValueRef() : values_[i];
}

JSONValueRef JSONObject::GetJsonValue(int position) const {
  // Example: with 3 members, position 1 gives values_[0] and 3 gives values_[2]; 0 or 4 give an
  // empty reference.
  return position >= 1 && position <= Size() ? values_[position - 1] : JSONValueRef();
}

const JSONValue* JSONObject::Member(std::string_view key) const {
  int i = Find(key);
  // Holds no share: the pointer is valid only while the member stays in this object.
  return i < 0 ? nullptr : values_[i].get();
}

const JSONValue* JSONObject::Member(int position) const {
  return position >= 1 && position <= Size() ? values_[position - 1].get() : nullptr;
}

namespace {
// A member's value through one of its accessors, or the getter's default.
template <class T, class Read>
T ReadOr(const JSONValue* member, T missing, const Read& read) {
  // The accessor runs only when the member exists.
  return member ? read(*member) : missing;
}
}  // namespace

JSONUsual JSONObject::GetUsual(std::string_view key) const {
  return ReadOr<JSONUsual>(Member(key), JSONUsual(), [](const JSONValue& v) { return v.ValAsUsual(); });
}
JSONUsual JSONObject::GetUsual(int position) const {
  return ReadOr<JSONUsual>(Member(position), JSONUsual(), [](const JSONValue& v) { return v.ValAsUsual(); });
}
std::string JSONObject::GetString(std::string_view key) const {
  return ReadOr<std::string>(Member(key), std::string(), [](const JSONValue& v) { return v.ValAsString(); });
}
std::string JSONObject::GetString(int position) const {
  return ReadOr<std::string>(Member(position), std::string(), [](const JSONValue& v) { return v.ValAsString(); });
}
std::int32_t JSONObject::GetLongInt(std::string_view key) const {
  return ReadOr<std::int32_t>(Member(key), 0, [](const JSONValue& v) { return v.ValAsLongInt(); });
}
std::int32_t JSONObject::GetLongInt(int position) const {
  return ReadOr<std::int32_t>(Member(position), 0, [](const JSONValue& v) { return v.ValAsLongInt(); });
}
double JSONObject::GetFloat(std::string_view key) const {
  return ReadOr<double>(Member(key), 0.0, [](const JSONValue& v) { return v.ValAsFloat(); });
}
double JSONObject::GetFloat(int position) const {
  return ReadOr<double>(Member(position), 0.0, [](const JSONValue& v) { return v.ValAsFloat(); });
}
bool JSONObject::GetLogic(std::string_view key) const {
  return ReadOr<bool>(Member(key), false, [](const JSONValue& v) { return v.ValAsLogic(); });
}
bool JSONObject::GetLogic(int position) const {
  return ReadOr<bool>(Member(position), false, [](const JSONValue& v) { return v.ValAsLogic(); });
}
Date JSONObject::GetDate(std::string_view key) const {
  return ReadOr<Date>(Member(key), Date(), [](const JSONValue& v) { return v.ValAsDate(); });
}
Date JSONObject::GetDate(int position) const {
  return ReadOr<Date>(Member(position), Date(), [](const JSONValue& v) { return v.ValAsDate(); });
}

// Unlike Find, it keeps scanning and collects every match.
std::vector<JSONValueRef> JSONObject::AllValuesForKey(std::string_view key) const {
  std::vector<JSONValueRef> found;
  for (std::size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] == key) found.push_back(values_[i]);
  return found;
}

bool JSONObject::Remove(std::string_view key) {
  int i = Find(key);
  if (i < 0) return false;
  // Taken out first: its release may look at this object, which must be
  // whole by then.
  JSONValueRef removed = std::move(values_[i]);
  // Both vectors are erased at the same index to keep them aligned; removed releases its share at
  // return, after the erase.
  values_.erase(values_.begin() + i);
  keys_.erase(keys_.begin() + i);
  return true;
}

}  // namespace kx
