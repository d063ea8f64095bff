/*
 * Keeps byRow_ and rowOf_ inverse to each other: each edit changes byRow_, then Renumber rewrites
 * rowOf_ only for rows whose position changed, so a move between rows 3 and 7 touches five
 * entries.
 */
#include "RowOrder.h"

#include <algorithm>

namespace kx {

void RowOrder::Assign(std::vector<int32_t> byRow) {
  byRow_ = std::move(byRow);
  rowOf_.assign(byRow_.size(), 0);
  Renumber(0, static_cast<int>(byRow_.size()) - 1);
}

void RowOrder::Drop() {
  byRow_.clear();
  byRow_.shrink_to_fit();
  rowOf_.clear();
  rowOf_.shrink_to_fit();
}

void RowOrder::InsertNew(int row) {
  int record = static_cast<int>(byRow_.size());
  byRow_.insert(byRow_.begin() + row, record);
  rowOf_.push_back(row);
  Renumber(row + 1, static_cast<int>(byRow_.size()) - 1);
}

void RowOrder::RemoveRecord(int record) {
  int row = rowOf_[record];
  byRow_.erase(byRow_.begin() + row);
  rowOf_.erase(rowOf_.begin() + record);
  // Every later record index shifts down, so byRow_ entries above it drop by one; rowOf_ entries
  // shift with the erase.
  for (auto& r : byRow_)
    if (r > record) --r;
  Renumber(row, static_cast<int>(byRow_.size()) - 1);
}

void RowOrder::Move(int from, int to) {
  if (from == to) return;
  auto b = byRow_.begin();
  if (from < to)
    std::rotate(b + from, b + from + 1, b + to + 1);
  else
    std::rotate(b + to, b + from, b + from + 1);
  Renumber(std::min(from, to), std::max(from, to));
}

void RowOrder::Renumber(int first, int last) {
  for (int row = first; row <= last; ++row) rowOf_[byRow_[row]] = row;
}

}  // namespace kx
