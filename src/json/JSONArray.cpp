/*
 * Keeps an array's elements as value references in a vector and reports each newly stored value to
 * JSONGraph::Linked; outside positions are 1-based and map to index position - 1.
 */
#include "JSONArray.h"

#include "JSONGraph.h"
#include "JSONValue.h"

namespace kx {

JSONArrayRef JSONArray::New() { return JSONArrayRef(new JSONArray); }

bool JSONArray::Clear() {
  // The old elements are released when the local vector goes out of scope, after values_ is
  // already empty.
  auto values = std::move(values_);
  values_.clear();
  return true;
}

JSONValueRef JSONArray::Add(JSONValueRef value) {
  // A null reference is replaced by a new value, so Add never stores a null.
  if (!value) value = JSONValue::New();
  values_.push_back(value);
  JSONGraph::Linked(this, JSONGraph::Raw(value));
  return value;
}

JSONValueRef JSONArray::Add(const JSONUsual& value) {
  // A value reference held in a JSONUsual is stored as that same value, not wrapped.
  if (auto* ref = value.Get<JSONValueRef>()) return Add(*ref);
  return Add(JSONValue::New(value));
}

JSONValueRef JSONArray::GetJson(int position) const {
  return position >= 1 && position <= Size() ? values_[position - 1] : JSONValueRef();
}

JSONValueRef JSONArray::SetJson(int position, JSONValueRef value) {
  if (position < 1 || position > Size()) return {};
  if (!value) value = JSONValue::New();
  // The replaced element goes only after the new one is in place.
  JSONValueRef replaced = std::exchange(values_[position - 1], value);
  JSONGraph::Linked(this, JSONGraph::Raw(value));
  return value;
}

JSONValueRef JSONArray::SetJson(int position, const JSONUsual& value) {
  if (auto* ref = value.Get<JSONValueRef>()) return SetJson(position, *ref);
  if (value.Is<JSONObjectRef>() || value.Is<JSONArrayRef>()) return SetJson(position, JSONValue::New(value));
  return SetJson(position, JSONValue::New());
}

bool JSONArray::Remove(int position) {
  if (position < 1 || position > Size()) return false;
  // As in SetJson, the removed element is released only after the erase, when `removed` goes out
  // of scope.
  JSONValueRef removed = std::move(values_[position - 1]);
  values_.erase(values_.begin() + (position - 1));
  return true;
}

}  // namespace kx
