/*
 * Holds records in append order, each with an id taken from a growing counter, plus a zero-based
 * cursor current_ and, while an order is active, rows_ mapping display rows to record indexes.
 * Appends, moves and deletes settle pending work first, then tell each listener before and after
 * the change so a view can follow its rows, and end with CurrentMoved. Field writes fit the value
 * to the field's type and width, and mark the row pending when they change the active order's key.
 */
#include "RecordStore.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kx {

namespace {

bool SameName(std::string_view a, std::string_view b) {
  // Only ASCII letters fold, so "baca" matches "BACA" while other bytes must be equal.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
           return up(x) == up(y);
         });
}

void CheckFields(const std::vector<FieldSpec>& fields) {
  for (size_t i = 0; i < fields.size(); ++i) {
    const FieldSpec& f = fields[i];
    if (f.name.empty()) throw std::invalid_argument("record store: field without a name");
    if (f.width < 1) throw std::invalid_argument("record store: field " + f.name + " has no width");
    if (f.type != FieldType::Character && f.type != FieldType::Number && f.type != FieldType::Date)
      throw std::invalid_argument("record store: field " + f.name + " has an unknown type");
    if (f.decimals < 0 || (f.decimals > 0 && f.type != FieldType::Number))
      throw std::invalid_argument("record store: field " + f.name + " has bad decimals");
    // Each name is checked against all earlier ones, so a duplicate is caught whatever its letter
    // case.
    for (size_t j = 0; j < i; ++j)
      if (SameName(fields[j].name, f.name))
        throw std::invalid_argument("record store: field " + f.name + " defined twice");
  }
}

double RoundTo(double v, int decimals) {
  double scale = std::pow(10.0, decimals);
  double scaled = v * scale;
  // Past 9e15 a double keeps no fractional digits, and an overflowed scale is infinite; either way
  // the value is returned unrounded.
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9e15) return v;  // already beyond the decimals
  // With 2 decimals, 3.14159 scales to 314.159, rounds to 314 and returns 3.14.
  return std::round(scaled) / scale;
}

}  // namespace

RecordStore::RecordStore(std::vector<FieldSpec> fields) : fields_(std::move(fields)) {
  CheckFields(fields_);
}

RecordStore::~RecordStore() {
  Notify([](RecordListener& l) { l.StoreGone(); });
}

int RecordStore::FieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (SameName(fields_[i].name, name)) return static_cast<int>(i);
  return -1;
}

int RecordStore::FieldOrThrow(std::string_view name) const {
  int i = FieldIndex(name);
  if (i < 0) throw std::out_of_range("record store: no field \"" + std::string(name) + "\"");
  return i;
}

bool RecordStore::Append() {
  Settle();
  Record rec{nextId_, {}};
  rec.values.reserve(fields_.size());
  for (const auto& f : fields_) rec.values.push_back(EmptyValue(f.type));
  // With an order active the new record shows on the last row until its
  // write is complete (Commit, or the pointer moves on): then it takes its place.
  const int record = LastRec();
  // Before the push LastRec() is both the new record's index and its row, since an appended record
  // first shows on the last row.
  const int row = record;
  Notify([&](RecordListener& l) { l.BeforeInsert(row + 1); });
  records_.push_back(std::move(rec));
  ++nextId_;
  // current_ is zero-based, so the new record becomes the cursor.
  current_ = record;
  if (active_ != 0) {
    rows_.push_back(record);
    MarkPending(row);
  }
  Notify([](RecordListener& l) { l.AfterInsert(); });
  Notify([&](RecordListener& l) { l.CurrentMoved(RecNo()); });
  return true;
}

bool RecordStore::FieldPutValue(int field, const FieldValue& value) {
  if (field < 0 || field >= FieldCount()) throw std::out_of_range("record store: no such field");
  // With no current record nothing is written and false is returned.
  if (current_ < 0) return false;
  const FieldSpec& f = fields_[field];
  FieldValue stored = value;
  switch (f.type) {
    case FieldType::Character: {
      auto* s = std::get_if<std::string>(&stored);
      // A value of the wrong alternative is refused; with width 100, a 150-byte text keeps its
      // first 100 bytes.
      if (!s) return false;
      if (s->size() > static_cast<size_t>(f.width)) s->resize(f.width);
      break;
    }
    case FieldType::Number: {
      auto* d = std::get_if<double>(&stored);
      if (!d || !std::isfinite(*d)) return false;
      *d = RoundTo(*d, f.decimals);
      // -0.0 compares equal to 0, so this stores a plain 0 in its place.
      if (*d == 0) *d = 0;  // no "-0"
      break;
    }
    case FieldType::Date: {
      auto* d = std::get_if<kx::Date>(&stored);
      // The empty date is accepted; any other date must be valid.
      if (!d || (!d->IsEmpty() && !d->IsValid())) return false;
      break;
    }
  }
  const int row = RowIndexOf(current_);  // before the key changes
  records_[current_].values[field] = std::move(stored);
  // Only a write to the active order's key field can change the record's place, so only it marks
  // the row pending.
  if (active_ != 0 && orders_[active_ - 1].field == field) MarkPending(row);
  Notify([&](RecordListener& l) { l.RowChanged(row + 1); });
  return true;
}

bool RecordStore::FieldPut(std::string_view name, std::string_view text) {
  return FieldPutValue(FieldOrThrow(name), std::string(text));
}

bool RecordStore::FieldPut(std::string_view name, double number) {
  return FieldPutValue(FieldOrThrow(name), number);
}

bool RecordStore::FieldPut(std::string_view name, const kx::Date& date) {
  return FieldPutValue(FieldOrThrow(name), date);
}

FieldValue RecordStore::FieldGet(std::string_view name) const {
  int i = FieldOrThrow(name);
  // Without a current record the field's empty value comes back.
  if (current_ < 0) return EmptyValue(fields_[i].type);
  return records_[current_].values[i];
}

std::string RecordStore::FieldGetString(std::string_view name) const {
  int i = FieldOrThrow(name);
  FieldValue v = FieldGet(name);
  if (auto* d = std::get_if<double>(&v)) return fmt::Number(*d, fields_[i].decimals, false);
  if (auto* d = std::get_if<kx::Date>(&v)) return fmt::Date(*d);
  return std::get<std::string>(v);
}

double RecordStore::FieldGetNumber(std::string_view name) const {
  FieldValue v = FieldGet(name);
  auto* d = std::get_if<double>(&v);
  return d ? *d : 0.0;
}

kx::Date RecordStore::FieldGetDate(std::string_view name) const {
  FieldValue v = FieldGet(name);
  auto* d = std::get_if<kx::Date>(&v);
  return d ? *d : kx::Date{};
}

void RecordStore::Commit() { Settle(); }

bool RecordStore::GoTo(int recno) {
  Settle();
  // A number out of range sets the cursor to none and returns false; listeners hear only a real
  // change.
  int target = (recno >= 1 && recno <= LastRec()) ? recno - 1 : -1;
  if (target != current_) {
    current_ = target;
    Notify([&](RecordListener& l) { l.CurrentMoved(RecNo()); });
  }
  return target >= 0;
}

bool RecordStore::Delete() {
  Settle();
  if (current_ < 0) return false;
  int record = current_;
  int row = RowIndexOf(record);
  Notify([&](RecordListener& l) { l.BeforeRemove(row + 1); });
  if (active_ != 0) {
    rows_.erase(rows_.begin() + row);
    // Record indexes above the erased one shift down by one, so rows_ must follow records_.
    for (auto& r : rows_)
      if (r > record) --r;
  }
  records_.erase(records_.begin() + record);
  int count = LastRec();
  if (count == 0)
    current_ = -1;
  else
    current_ = active_ != 0 ? rows_[std::min(row, count - 1)] : std::min(record, count - 1);
  Notify([](RecordListener& l) { l.AfterRemove(); });
  Notify([&](RecordListener& l) { l.CurrentMoved(RecNo()); });
  return true;
}

int RecordStore::DeleteIds(const std::vector<uint64_t>& ids) {
  Settle();
  const int count = LastRec();
  std::vector<char> gone(count, 0);
  int removed = 0;
  for (uint64_t id : ids)
    if (int recno = RecNoOfId(id); recno != 0 && !gone[recno - 1]) {
      gone[recno - 1] = 1;
      ++removed;
    }
  if (removed == 0) return 0;
  const int row = current_ >= 0 ? RowIndexOf(current_) : -1;
  Notify([](RecordListener& l) { l.BeforeReset(); });
  // Old index -> new index, -1 for the records that go.
  std::vector<int32_t> moved(count, -1);
  int kept = 0;
  // Compacts in place, keeping order so ids stay sorted for RecNoOfId; with 5 records and indexes
  // 1 and 3 gone, moved becomes 0, -1, 1, -1, 2.
  for (int i = 0; i < count; ++i)
    if (!gone[i]) {
      moved[i] = kept;
      if (kept != i) records_[kept] = std::move(records_[i]);
      ++kept;
    }
  records_.resize(kept);
  if (active_ != 0) {
    std::vector<int32_t> rows;
    rows.reserve(kept);
    for (int32_t r : rows_)
      if (moved[r] >= 0) rows.push_back(moved[r]);
    rows_ = std::move(rows);
  }
  // A surviving cursor follows its record; a removed one falls to the record now at its old row,
  // clamped to the last.
  if (current_ >= 0 && moved[current_] >= 0)
    current_ = moved[current_];
  else if (current_ >= 0 && kept > 0)
    current_ = active_ != 0 ? rows_[std::min(row, kept - 1)] : std::min(row, kept - 1);
  else
    current_ = -1;
  Notify([](RecordListener& l) { l.AfterReset(); });
  Notify([&](RecordListener& l) { l.CurrentMoved(RecNo()); });
  return removed;
}

uint64_t RecordStore::RecordId(int recno) const {
  return (recno >= 1 && recno <= LastRec()) ? records_[recno - 1].id : 0;
}

int RecordStore::RecNoOfId(uint64_t id) const {
  // Ids grow with every append and deletes keep the order, so they stay sorted.
  auto it = std::lower_bound(records_.begin(), records_.end(), id,
                             [](const Record& r, uint64_t v) { return r.id < v; });
  // Binary search over the sorted ids; 0 when no record carries the id.
  if (it == records_.end() || it->id != id) return 0;
  return static_cast<int>(it - records_.begin()) + 1;
}

bool RecordStore::GoToId(uint64_t id) {
  int recno = RecNoOfId(id);
  return recno != 0 && GoTo(recno);
}

const FieldValue& RecordStore::ValueAt(int recno, int field) const {
  if (recno < 1 || recno > LastRec()) throw std::out_of_range("record store: no record " + std::to_string(recno));
  return records_[recno - 1].values.at(field);
}

void RecordStore::AddListener(RecordListener* listener) {
  // A null listener or one already added is ignored.
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void RecordStore::RemoveListener(RecordListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void RecordStore::Notify(const std::function<void(RecordListener&)>& tell) {
  // A listener may remove itself (or another) while being told.
  auto listeners = listeners_;
  for (auto* l : listeners)
    if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) tell(*l);
}

}  // namespace kx
