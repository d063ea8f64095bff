#pragma once
#include <cstdint>
#include <string>

#include "Date.h"
#include "JSONNode.h"
#include "JSONUsual.h"

namespace kx {

// One typed JSON value. Every reading accessor converts what is stored
// instead of failing, so a caller can read a server's answer field by field
// without checking types first.
class JSONValue : public JSONNode {
 public:
  enum Type : int { String = 0, Integer = 1, Float = 2, Logic = 3, Null = 4, Object = 5, Array = 6 };

  // A new value set through ValAsUsual; without an argument it is null.
  static JSONValueRef New(JSONUsual initial = {});

  int JsonType() const { return type_; }
  void SetJsonTypeAsNull();

  // The stored value as it is (null stores the integer 0).
  const JSONUsual& ValAsUsual() const { return stored_; }
  // Picks the setter by the kind of the value; a date is stored as text,
  // nothing, a value reference or an empty reference make the value null.
  void ValAsUsual(const JSONUsual& value);

  // Texts as stored; numbers in decimal with "." as separator (a float with
  // the decimals it was read with); "true"/"false"; "null";
  // "<JSONObject; Size = n>" and "<JSONArray; Size = n>".
  std::string ValAsString() const;
  void ValAsString(std::string text);

  // Texts by their leading number ("12abc" gives 12, "0x1F" 31); floats
  // truncated and held within 32 bits; false 0 and true 1.
  std::int32_t ValAsLongInt() const;
  void ValAsLongInt(std::int32_t number);

  double ValAsFloat() const;
  void ValAsFloat(double number);
  void ValAsFloat(const JSONFloat& number);

  // True only for the text "1", a number equal to 1 and true itself.
  bool ValAsLogic() const;
  void ValAsLogic(bool flag);

  // Read from the text by its length: YYYYMMDD (8), YYYY-MM-DD (10) or
  // YYYY-MM-DD hh:mm:ss (19); anything else, or no valid date, gives the
  // empty date. Stored as the text YYYY-MM-DD (the empty date as 0000-00-00).
  Date ValAsDate() const;
  void ValAsDate(const Date& date);

  // The referenced container, or none when the value holds something else.
  JSONObjectRef ValAsObject() const;
  void ValAsObject(JSONObjectRef object);
  JSONArrayRef ValAsArray() const;
  void ValAsArray(JSONArrayRef array);

 private:
  friend class JSONGraph;
  friend class JSONParser;
  JSONValue() : JSONNode(Kind::Value) {}
  ~JSONValue() = default;
  void Store(int type, JSONUsual value);
  template <class Ref>
  Ref Held() const;
  template <class Ref>
  void Hold(int type, Ref container);

  int type_ = String;
  JSONUsual stored_;
};

}  // namespace kx
