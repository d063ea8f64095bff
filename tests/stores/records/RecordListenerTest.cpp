/*
 * Checks that a listener can keep an exact copy of the store's rows from the notifications alone.
 * Mirror rebuilds its id list only on reset and otherwise applies each Before/After pair. The
 * tests compare that list with the store after scripted and random changes. They also check the
 * order of the logged events, that a listener may remove itself while it is being notified, and
 * that every listener hears the store being destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "RecordStore.h"

namespace kx {
namespace {

// Keeps its own copy of the rows (record ids) from the notifications alone,
// the way a view does, and logs them.
class Mirror : public RecordListener {
 public:
  // Registers first and then copies the rows, so the mirror starts equal to the store and sees
  // every later change.
  explicit Mirror(RecordStore& s) : s_(&s) { s.AddListener(this); Rebuild(); }
  // StoreGone nulls s_, so a mirror that outlives its store never calls into the destroyed store.
  ~Mirror() override { if (s_) s_->RemoveListener(this); }

  void BeforeInsert(int row) override {
    Log("insert " + std::to_string(row));
    // The insert is announced before the row exists, so the store's row count must still equal the
    // mirror's old size.
    EXPECT_EQ(s_->LastRec(), static_cast<int>(ids.size()));  // the store still has its old shape
    pendingRow_ = row;
  }
  void AfterInsert() override {
    // Rows are 1-based, so row r goes at index r-1. The id is read from the store now because only
    // after the insert does that row hold the new record.
    ids.insert(ids.begin() + pendingRow_ - 1, s_->RecordId(s_->RecordAtRow(pendingRow_)));
  }
  void BeforeRemove(int row) override {
    Log("remove " + std::to_string(row));
    // Before the removal the row still holds its record, which must be the one the mirror has
    // there.
    EXPECT_EQ(s_->RecordId(s_->RecordAtRow(row)), ids[row - 1]);
    pendingRow_ = row;
  }
  void AfterRemove() override { ids.erase(ids.begin() + pendingRow_ - 1); }
  void BeforeMove(int from, int to) override {
    Log("move " + std::to_string(from) + ">" + std::to_string(to));
    from_ = from;
    to_ = to;
  }
  void AfterMove() override {
    // Applies the move as erase then insert. For move 4>3 on [a,b,c,bb], erasing index 3 gives
    // [a,b,c] and inserting at index 2 gives [a,b,bb,c].
    uint64_t id = ids[from_ - 1];
    ids.erase(ids.begin() + from_ - 1);
    ids.insert(ids.begin() + to_ - 1, id);
  }
  void BeforeReset() override { Log("reset"); }
  // A reset names no rows, so the whole list is read again.
  void AfterReset() override { Rebuild(); }
  void RowChanged(int row) override { Log("changed " + std::to_string(row)); }
  void CurrentMoved(int recno) override { Log("current " + std::to_string(recno)); }
  // After this, neither the destructor nor attached() touches the store.
  void StoreGone() override { Log("gone"); s_ = nullptr; }

  void Rebuild() {
    ids.clear();
    for (int row = 1; row <= s_->LastRec(); ++row) ids.push_back(s_->RecordId(s_->RecordAtRow(row)));
  }
  std::string TakeLog() { return std::exchange(log, std::string()); }

  std::vector<uint64_t> ids;
  std::string log;
  bool attached() const { return s_ != nullptr; }

 private:
  // Joins events with ", " so a whole sequence compares as one string.
  void Log(const std::string& event) { log += (log.empty() ? "" : ", ") + event; }
  RecordStore* s_;
  int pendingRow_ = 0, from_ = 0, to_ = 0;
};

// The store's own rows, used as the reference for the mirror.
std::vector<uint64_t> StoreRows(const RecordStore& s) {
  std::vector<uint64_t> out;
  for (int row = 1; row <= s.LastRec(); ++row) out.push_back(s.RecordId(s.RecordAtRow(row)));
  return out;
}

// In natural order each append is announced as an insert on a new last row, then a cursor move,
// and the commit is announced as a change. Once "T" is sorted, an appended record stays on the
// last row until it is committed. Only then is it moved to where its key sorts.
TEST(RecordListener, EventsNameTheRowsAViewShows) {
  RecordStore s({{"T", FieldType::Character, 4}});
  Mirror m(s);
  for (const char* t : {"c", "a", "b"}) {
    s.Append();
    s.FieldPut("T", t);
    s.Commit();
  }
  EXPECT_EQ(m.TakeLog(),
            "insert 1, current 1, changed 1, insert 2, current 2, changed 2, insert 3, current 3, changed 3");

  s.OrderSetActive(s.OrderCreate(FieldKey("T"), false));  // rows: a b c
  EXPECT_EQ(m.TakeLog(), "reset, current 3");
  s.Append();  // on the last row until committed
  EXPECT_EQ(m.TakeLog(), "insert 4, current 4");
  s.FieldPut("T", "bb");
  s.Commit();  // rows: a b bb c
  EXPECT_EQ(m.TakeLog(), "changed 4, move 4>3");
  // Record 1 holds "c", which sorts to row 4, so deleting it removes row 4.
  s.GoTo(1);  // "c" on row 4
  s.Delete();
  // The record on the last row, "bb", becomes current; it is now record 3.
  EXPECT_EQ(m.TakeLog(), "current 1, remove 4, current 3");
  EXPECT_EQ(s.FieldGetString("T"), "bb");
  // Record 3 is already current, so going there announces nothing.
  s.GoTo(3);
  EXPECT_EQ(m.log, "");  // no move, no event
  EXPECT_EQ(m.ids, StoreRows(s));
}

TEST(RecordListener, AMirrorFollowsEveryChange) {
  RecordStore s({{"K", FieldType::Number, 4}});
  Mirror m(s);
  // The fixed seed makes a failing step reproducible by its number.
  std::mt19937 rng(7);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(1, n)(rng); };
  // Orders 1 and 2 are ascending and descending on K. Together with 0, the natural order,
  // pick(3)-1 switches among all three.
  s.OrderCreate(FieldKey("K"), false);
  s.OrderCreate(FieldKey("K"), true);
  for (int step = 0; step < 2000; ++step) {
    int op = pick(100);
    // An empty store only takes appends, because pick(0) would ask for an empty range.
    if (op <= 50 || s.LastRec() == 0) {
      s.Append();
      s.FieldPut("K", double(pick(20)));
      s.Commit();
    } else if (op <= 68) {
      s.GoTo(pick(s.LastRec()));
      s.Delete();
    } else if (op <= 70) {
      // Both picks may name the same record, which tests a repeated id.
      s.DeleteIds({s.RecordId(pick(s.LastRec())), s.RecordId(pick(s.LastRec()))});
    } else if (op <= 95) {
      s.GoTo(pick(s.LastRec()));
      s.FieldPut("K", double(pick(20)));
      s.Commit();
    } else {
      s.OrderSetActive(pick(3) - 1);
    }
    ASSERT_EQ(m.ids, StoreRows(s)) << "step " << step;
  }
}

// Leaver removes itself inside its first CurrentMoved. Hearing only one event over two appends
// shows the removal held. The mirror, registered first, still follows both inserts.
TEST(RecordListener, ListenersMayLeaveWhileBeingToldAndHearTheStoreGo) {
  auto s = std::make_unique<RecordStore>(std::vector<FieldSpec>{{"T", FieldType::Character, 4}});
  struct Leaver : RecordListener {
    RecordStore* s;
    int heard = 0;
    void CurrentMoved(int) override { ++heard; s->RemoveListener(this); }
  } leaver;
  leaver.s = s.get();
  Mirror m(*s);
  s->AddListener(&leaver);
  s->Append();
  s->Append();
  EXPECT_EQ(leaver.heard, 1);
  EXPECT_EQ(m.ids.size(), 2u);
  m.TakeLog();
  // Destroying the store must send StoreGone to the listeners still attached.
  s.reset();
  EXPECT_EQ(m.log, "gone");
  EXPECT_FALSE(m.attached());
}

}  // namespace
}  // namespace kx
