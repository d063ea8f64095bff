#include "JSONObject.h"

#include "JSONGraph.h"
#include "JSONValue.h"

namespace kx {

JSONObjectRef JSONObject::New() { return JSONObjectRef(new JSONObject); }

bool JSONObject::Clear() {
  // Released only once the object is empty, for the same reason as Remove.
  auto values = std::move(values_);
  values_.clear();
  keys_.clear();
  return true;
}

JSONValueRef JSONObject::Add(std::string key, JSONValueRef value) {
  if (!value) value = JSONValue::New();
  keys_.push_back(std::move(key));
  values_.push_back(value);
  JSONGraph::Linked(this, JSONGraph::Raw(value));
  return value;
}

JSONValueRef JSONObject::Add(std::string key, const JSONUsual& value) {
  if (auto* ref = value.Get<JSONValueRef>()) return Add(std::move(key), *ref);
  return Add(std::move(key), JSONValue::New(value));
}

void JSONObject::AddArray(const std::vector<std::string>& keys, const std::vector<JSONUsual>& values) {
  for (std::size_t i = 0; i < keys.size(); ++i) Add(keys[i], i < values.size() ? values[i] : JSONUsual());
}

int JSONObject::Find(std::string_view key) const {
  for (std::size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] == key) return static_cast<int>(i);
  return -1;
}

JSONValueRef JSONObject::GetJsonValue(std::string_view key) const {
  int i = Find(key);
  return i < 0 ? JSONValueRef() : values_[i];
}

JSONValueRef JSONObject::GetJsonValue(int position) const {
  return position >= 1 && position <= Size() ? values_[position - 1] : JSONValueRef();
}

const JSONValue* JSONObject::Member(std::string_view key) const {
  int i = Find(key);
  return i < 0 ? nullptr : values_[i].get();
}

const JSONValue* JSONObject::Member(int position) const {
  return position >= 1 && position <= Size() ? values_[position - 1].get() : nullptr;
}

JSONUsual JSONObject::GetUsual(std::string_view key) const {
  auto* v = Member(key);
  return v ? v->ValAsUsual() : JSONUsual();
}
JSONUsual JSONObject::GetUsual(int position) const {
  auto* v = Member(position);
  return v ? v->ValAsUsual() : JSONUsual();
}

std::string JSONObject::GetString(std::string_view key) const {
  auto* v = Member(key);
  return v ? v->ValAsString() : "";
}
std::string JSONObject::GetString(int position) const {
  auto* v = Member(position);
  return v ? v->ValAsString() : "";
}

std::int32_t JSONObject::GetLongInt(std::string_view key) const {
  auto* v = Member(key);
  return v ? v->ValAsLongInt() : 0;
}
std::int32_t JSONObject::GetLongInt(int position) const {
  auto* v = Member(position);
  return v ? v->ValAsLongInt() : 0;
}

double JSONObject::GetFloat(std::string_view key) const {
  auto* v = Member(key);
  return v ? v->ValAsFloat() : 0;
}
double JSONObject::GetFloat(int position) const {
  auto* v = Member(position);
  return v ? v->ValAsFloat() : 0;
}

bool JSONObject::GetLogic(std::string_view key) const {
  auto* v = Member(key);
  return v ? v->ValAsLogic() : false;
}
bool JSONObject::GetLogic(int position) const {
  auto* v = Member(position);
  return v ? v->ValAsLogic() : false;
}

Date JSONObject::GetDate(std::string_view key) const {
  auto* v = Member(key);
  return v ? v->ValAsDate() : Date();
}
Date JSONObject::GetDate(int position) const {
  auto* v = Member(position);
  return v ? v->ValAsDate() : Date();
}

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
  values_.erase(values_.begin() + i);
  keys_.erase(keys_.begin() + i);
  return true;
}

}  // namespace kx
