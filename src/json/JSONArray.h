#pragma once
#include <vector>

#include "JSONNode.h"
#include "JSONUsual.h"

namespace kx {

// Elements in the order they were added; positions are 1-based.
class JSONArray : public JSONNode {
 public:
  static JSONArrayRef New();

  int Size() const { return static_cast<int>(values_.size()); }
  bool Clear();

  // A value reference is stored as it is; anything else is wrapped in a new
  // value. Returns the stored value.
  JSONValueRef Add(JSONValueRef value);
  JSONValueRef Add(const JSONUsual& value);

  // 1..Size, else none.
  JSONValueRef GetJson(int position) const;
  // Replaces the element at 1..Size: a value reference is stored as it is,
  // an object or array is wrapped, anything else becomes null. Outside the
  // range nothing changes and none is returned.
  JSONValueRef SetJson(int position, JSONValueRef value);
  JSONValueRef SetJson(int position, const JSONUsual& value);
  // Later elements move up one place.
  bool Remove(int position);

 private:
  friend class JSONGraph;
  friend class JSONParser;
  JSONArray() : JSONNode(Kind::Array) {}
  ~JSONArray() = default;

  std::vector<JSONValueRef> values_;
};

}  // namespace kx
