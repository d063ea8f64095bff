#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Date.h"
#include "JSONNode.h"
#include "JSONUsual.h"

namespace kx {

// Members in the order they were added. A key may occur more than once:
// adding never replaces, and a lookup by key finds the first member with
// exactly that key (byte for byte, case-sensitive). Positions are 1-based.
// The getters never fail: a missing member reads as "", 0, false or the
// empty date.
class JSONObject : public JSONNode {
 public:
  static JSONObjectRef New();

  int Size() const { return static_cast<int>(values_.size()); }
  bool Clear();

  // A value reference is stored as it is (shared with its other holders);
  // anything else is wrapped in a new value. Returns the stored value.
  JSONValueRef Add(std::string key, JSONValueRef value);
  JSONValueRef Add(std::string key, const JSONUsual& value);
  // Pairs keys with values by position; keys without a value become null
  // members and values without a key are ignored.
  void AddArray(const std::vector<std::string>& keys, const std::vector<JSONUsual>& values);

  const std::vector<std::string>& AllKeys() const { return keys_; }

  // By key (first exact match) or by position (1..Size); none otherwise.
  JSONValueRef GetJsonValue(std::string_view key) const;
  JSONValueRef GetJsonValue(int position) const;

  JSONUsual GetUsual(std::string_view key) const;
  JSONUsual GetUsual(int position) const;
  std::string GetString(std::string_view key) const;
  std::string GetString(int position) const;
  std::int32_t GetLongInt(std::string_view key) const;
  std::int32_t GetLongInt(int position) const;
  double GetFloat(std::string_view key) const;
  double GetFloat(int position) const;
  bool GetLogic(std::string_view key) const;
  bool GetLogic(int position) const;
  Date GetDate(std::string_view key) const;
  Date GetDate(int position) const;

  // Every value stored under exactly this key, in member order.
  std::vector<JSONValueRef> AllValuesForKey(std::string_view key) const;
  // Removes the first member with exactly this key.
  bool Remove(std::string_view key);

 private:
  friend class JSONGraph;
  friend class JSONParser;
  JSONObject() : JSONNode(Kind::Object) {}
  ~JSONObject() = default;
  int Find(std::string_view key) const;
  const JSONValue* Member(std::string_view key) const;
  const JSONValue* Member(int position) const;

  std::vector<std::string> keys_;
  std::vector<JSONValueRef> values_;
};

}  // namespace kx
