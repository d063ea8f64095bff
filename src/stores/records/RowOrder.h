#pragma once
#include <cstdint>
#include <vector>

namespace kx {

// The permutation behind an active order: which record (index from 0) each
// row shows, and the row of each record. The store decides positions; this
// only keeps the two arrays consistent through inserts, removals and moves.
class RowOrder {
 public:
  void Assign(std::vector<int32_t> byRow);
  void Drop();
  bool Empty() const { return byRow_.empty(); }

  int RecordAt(int row) const { return byRow_[row]; }
  int RowOf(int record) const { return rowOf_[record]; }
  const std::vector<int32_t>& Rows() const { return byRow_; }

  // A new record (index == size before the call) goes in at `row`.
  void InsertNew(int row);
  // Record `record` goes; records behind it in store order move up one index.
  void RemoveRecord(int record);
  // The record at row `from` moves to row `to`; rows between shift by one.
  void Move(int from, int to);

 private:
  void Renumber(int first, int last);  // rowOf_ for rows first..last
  std::vector<int32_t> byRow_;
  std::vector<int32_t> rowOf_;
};

}  // namespace kx
