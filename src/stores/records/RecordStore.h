#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Field.h"
#include "RecordListener.h"

namespace kx {

// An in-memory table of fixed-width fields with a current-record pointer.
// Record numbers run from 1 in store order (the order of appending, closed
// up by deletes). Each record also has an id that never changes and is never
// reused, so callers can find a record again after deletes and reorderings.
//
// Character values are cut to the field's width and kept without padding.
// Numbers are rounded to the field's decimals and kept whole even when they
// need more digits than the width: cutting digits would change the value.
//
// Orders: a list of (key expression, direction), numbered from 1; at most one
// is active and decides the rows a view shows. Only the active order is kept
// sorted; a record whose key field is written moves to its place at Commit
// (or when the record pointer next moves).
//
// A field name that the store does not have is a programming fault and
// throws std::out_of_range; so does a record number out of range in
// ValueAt. Everything else reports by result.
class RecordStore {
 public:
  explicit RecordStore(std::vector<FieldSpec> fields);  // throws std::invalid_argument
  virtual ~RecordStore();
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  // Structure.
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  const FieldSpec& Field(int index) const { return fields_.at(index); }
  int FieldIndex(std::string_view name) const;  // -1: no such field (any letter case)

  // Records. Append adds an empty record at the end and makes it current;
  // a derived store may refuse (false). With an order active the record shows
  // on the last row until Commit places it.
  virtual bool Append();
  // Write a field of the current record. False, with nothing changed, when
  // there is no current record, the value's type is not the field's, a
  // number is not finite or a date is impossible (the empty date is fine).
  bool FieldPut(std::string_view name, std::string_view text);
  bool FieldPut(std::string_view name, const char* text) { return FieldPut(name, std::string_view(text)); }
  bool FieldPut(std::string_view name, double number);
  bool FieldPut(std::string_view name, const kx::Date& date);
  bool FieldPutValue(int field, const FieldValue& value);
  // Read a field of the current record; the empty value when there is none.
  FieldValue FieldGet(std::string_view name) const;
  std::string FieldGetString(std::string_view name) const;  // numbers and dates as text
  double FieldGetNumber(std::string_view name) const;       // 0 for other types
  kx::Date FieldGetDate(std::string_view name) const;       // empty for other types
  // Completes the pending write: the record takes its place in the active order.
  void Commit();
  // Makes record n current. Out of range: false, and no record is current.
  bool GoTo(int recno);
  int RecNo() const { return current_ + 1; }  // 0: no current record
  int LastRec() const { return static_cast<int>(records_.size()); }
  // Removes the current record at once; later records move up one number.
  // The record now on the same row (or the last row) becomes current.
  bool Delete();
  // Removes every listed record in one go (ids unknown are skipped); the
  // others keep their order. Views hear one reset. Returns how many went.
  int DeleteIds(const std::vector<uint64_t>& ids);

  // Identity.
  uint64_t RecordId(int recno) const;  // 0 when out of range
  uint64_t CurrentId() const { return RecordId(RecNo()); }
  int RecNoOfId(uint64_t id) const;  // 0 when the record is gone
  bool GoToId(uint64_t id);

  // Reading any record without moving the pointer (views).
  const FieldValue& ValueAt(int recno, int field) const;

  // Orders.
  int OrderCount() const { return static_cast<int>(orders_.size()); }
  std::string OrderKey(int n) const;  // "" when there is no order n
  bool OrderDescending(int n) const;
  // Adds an order (not yet active); its number, or 0 when the key names no field.
  int OrderCreate(const std::string& key, bool descending);
  bool OrderClear(int n);
  // Order n decides the rows from now on; 0 is the natural record order.
  bool OrderSetActive(int n);
  int ActiveOrder() const { return active_; }
  // The record on the first row becomes current; false when the store is empty.
  bool GoTop();

  // Rows: positions from 1 in the active order.
  int RecordAtRow(int row) const;   // 0 when out of range
  int RowOfRecord(int recno) const; // 0 when out of range

  void AddListener(RecordListener* listener);
  void RemoveListener(RecordListener* listener);

 private:
  struct Record {
    uint64_t id;
    std::vector<FieldValue> values;
  };
  struct Order {
    std::string key;
    bool descending;
    int field;
  };

  int FieldOrThrow(std::string_view name) const;
  int RowIndexOf(int record) const;  // from 0
  bool Less(int a, int b) const;     // in the active order
  std::vector<int32_t> SortedRows(const Order& order) const;
  void MarkPending(int row);
  void Settle();
  void Notify(const std::function<void(RecordListener&)>& tell);

  std::vector<FieldSpec> fields_;
  std::deque<Record> records_;  // cheap to drop the oldest
  std::vector<Order> orders_;
  std::vector<RecordListener*> listeners_;
  // With an order active: the record (index from 0) on each row. Sorted by
  // (key, record), so a record's row is found by binary search; the one
  // exception is the current record while its write is pending.
  std::vector<int32_t> rows_;
  int active_ = 0;
  int current_ = -1;
  bool pending_ = false;  // the current record may be out of place...
  int pendingRow_ = 0;    // ...on this row
  uint64_t nextId_ = 1;
};

}  // namespace kx
