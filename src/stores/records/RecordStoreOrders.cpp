/*
 * Keeps the active order's rows for RecordStore. Activating an order sorts every record by its key
 * into rows_, and row lookups convert between row numbers and record numbers. A key write leaves
 * the current record pending on its old row: RowIndexOf binary-searches the other rows around it,
 * and Settle later rotates it into place, telling listeners before and after. rows_, active_,
 * pending_, pendingRow_ and current_ are shared by all of these, and every change of active order
 * is wrapped in a listener reset.
 */
#include <algorithm>
#include <numeric>
#include <string_view>

#include "RecordStore.h"

namespace kx {

namespace {

// Rows sorted by (key, record): ties keep store order in both directions.
template <class K, class LessKey>
std::vector<int32_t> SortKeyed(std::vector<std::pair<K, int32_t>> keyed, bool descending, LessKey less) {
  // Descending flips only the key comparison; equal keys stay in ascending record order, the same
  // tie rule as Less, so RowIndexOf searches one total order.
  std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    if (less(a.first, b.first)) return !descending;
    if (less(b.first, a.first)) return descending;
    return a.second < b.second;
  });
  std::vector<int32_t> rows;
  rows.reserve(keyed.size());
  for (const auto& k : keyed) rows.push_back(k.second);
  return rows;
}

}  // namespace

std::string RecordStore::OrderKey(int n) const {
  return (n >= 1 && n <= OrderCount()) ? orders_[n - 1].key : std::string();
}

bool RecordStore::OrderDescending(int n) const {
  return n >= 1 && n <= OrderCount() && orders_[n - 1].descending;
}

int RecordStore::OrderCreate(const std::string& key, bool descending) {
  int field = FieldIndex(FieldOfKey(key));
  if (field < 0) return 0;
  orders_.push_back({key, descending, field});
  return OrderCount();
}

bool RecordStore::OrderClear(int n) {
  if (n < 1 || n > OrderCount()) return false;
  // An inactive order just leaves the list; if it stood before the active one, active_ drops by
  // one to keep naming the same order, e.g. active 3, clear 1 gives active 2.
  if (n != active_) {
    orders_.erase(orders_.begin() + (n - 1));
    if (n < active_) --active_;
    return true;
  }
  // Clearing the active order falls back to store order, so rows_ empties and any pending
  // placement is dropped within one reset.
  Notify([](RecordListener& l) { l.BeforeReset(); });
  rows_ = {};
  active_ = 0;
  pending_ = false;
  orders_.erase(orders_.begin() + (n - 1));
  Notify([](RecordListener& l) { l.AfterReset(); });
  Notify([&](RecordListener& l) { l.CurrentMoved(RecNo()); });
  return true;
}

bool RecordStore::OrderSetActive(int n) {
  if (n < 0 || n > OrderCount()) return false;
  Notify([](RecordListener& l) { l.BeforeReset(); });
  rows_ = n == 0 ? std::vector<int32_t>() : SortedRows(orders_[n - 1]);
  active_ = n;
  pending_ = false;
  Notify([](RecordListener& l) { l.AfterReset(); });
  Notify([&](RecordListener& l) { l.CurrentMoved(RecNo()); });
  return true;
}

bool RecordStore::GoTop() {
  Settle();  // a pending record may belong on the first row
  // An empty store leaves no record current, which GoTo(0) gives as well.
  return GoTo(RecordAtRow(1));
}

int RecordStore::RecordAtRow(int row) const {
  if (row < 1 || row > LastRec()) return 0;
  // With no order row n shows record n; rows_ holds indexes from 0, hence the +1.
  return active_ != 0 ? rows_[row - 1] + 1 : row;
}

int RecordStore::RowOfRecord(int recno) const {
  if (recno < 1 || recno > LastRec()) return 0;
  return RowIndexOf(recno - 1) + 1;
}

int RecordStore::RowIndexOf(int record) const {
  if (active_ == 0) return record;
  if (pending_ && record == current_) return pendingRow_;
  // Binary search over the rows, the pending one left out.
  const int skip = pending_ ? pendingRow_ : -1;
  // at() reads logical position j with the pending row skipped: with pendingRow_ 2 and five rows,
  // j runs 0..3 and at(2) reads rows_[3].
  auto at = [&](int j) { return rows_[skip >= 0 && j >= skip ? j + 1 : j]; };
  int lo = 0, hi = static_cast<int>(rows_.size()) - (skip >= 0 ? 1 : 0);
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (Less(at(mid), record))
      lo = mid + 1;
    else
      hi = mid;
  }
  // Maps the logical position back to a real index past the skipped row.
  int row = skip >= 0 && lo >= skip ? lo + 1 : lo;
  if (row >= static_cast<int>(rows_.size()) || rows_[row] != record)  // never expected; stay right anyway
    row = static_cast<int>(std::find(rows_.begin(), rows_.end(), record) - rows_.begin());
  return row;
}

void RecordStore::MarkPending(int row) {
  // Only the first write records the row; the record has not moved since, so later writes keep it.
  if (pending_) return;  // already out of place since an earlier write
  pending_ = true;
  pendingRow_ = row;
}

bool RecordStore::Less(int a, int b) const {
  const Order& o = orders_[active_ - 1];
  int c = CompareValues(records_[a].values[o.field], records_[b].values[o.field]);
  if (c != 0) return o.descending ? c > 0 : c < 0;
  return a < b;
}

std::vector<int32_t> RecordStore::SortedRows(const Order& order) const {
  const int n = LastRec();
  const int f = order.field;
  switch (fields_[f].type) {
    case FieldType::Number: {
      std::vector<std::pair<double, int32_t>> keyed(n);
      for (int i = 0; i < n; ++i) keyed[i] = {std::get<double>(records_[i].values[f]), i};
      return SortKeyed(std::move(keyed), order.descending, std::less<double>());
    }
    case FieldType::Date: {
      std::vector<std::pair<int64_t, int32_t>> keyed(n);
      for (int i = 0; i < n; ++i) {
        const auto& d = std::get<kx::Date>(records_[i].values[f]);
        // Packs the date into one comparable number, e.g. 31 December 2024 gives 20241231.
        keyed[i] = {(int64_t(d.year) * 100 + d.month) * 100 + d.day, i};
      }
      return SortKeyed(std::move(keyed), order.descending, std::less<int64_t>());
    }
    case FieldType::Character: break;
  }
  std::vector<std::pair<std::string_view, int32_t>> keyed(n);
  for (int i = 0; i < n; ++i) keyed[i] = {std::get<std::string>(records_[i].values[f]), i};
  return SortKeyed(std::move(keyed), order.descending, std::less<std::string_view>());
}

// Puts the current record where its key now belongs in the active order.
void RecordStore::Settle() {
  if (!pending_) return;
  // Cleared first so every return below leaves nothing pending.
  pending_ = false;
  if (active_ == 0 || current_ < 0) return;
  const auto& rows = rows_;
  const int r = current_;
  const int from = pendingRow_;
  const int n = static_cast<int>(rows.size());
  auto before = [&](int32_t i) { return Less(i, r); };
  int to = from;
  // The record moves only when a neighbour is out of order. Moving down, partition_point over the
  // later rows finds the first one not before it, minus one because its own row empties: from 0,
  // later keys C, D, E, new key between D and E gives to 3 - 1 = 2.
  if (from > 0 && Less(r, rows[from - 1]))
    to = static_cast<int>(std::partition_point(rows.begin(), rows.begin() + from, before) - rows.begin());
  else if (from + 1 < n && Less(rows[from + 1], r))
    to = static_cast<int>(std::partition_point(rows.begin() + from + 1, rows.end(), before) - rows.begin()) - 1;
  if (to == from) return;
  Notify([&](RecordListener& l) { l.BeforeMove(from + 1, to + 1); });
  auto b = rows_.begin();
  if (from < to)
    std::rotate(b + from, b + from + 1, b + to + 1);
  else
    std::rotate(b + to, b + from, b + from + 1);
  Notify([](RecordListener& l) { l.AfterMove(); });
}

}  // namespace kx
