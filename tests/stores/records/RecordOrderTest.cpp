/*
 * Checks sorted orders on the record store. Five fixed samples cover each field type's sort rule,
 * stable ties, the numbering and clearing of the order list, GoTop, and a cursor that survives
 * sorting. A long random run compares the store's rows with a stable_sort reference. It does this
 * while appending, deleting in several ways, editing, and switching between an ascending and a
 * descending order on the same key.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "RecordStore.h"

namespace kx {
namespace {

// Record numbers in the row order of the active order.
std::vector<int> Rows(const RecordStore& s) {
  std::vector<int> out;
  for (int row = 1; row <= s.LastRec(); ++row) out.push_back(s.RecordAtRow(row));
  return out;
}

struct Sample {
  const char* text;
  double number;
  Date day;
};

class Ordered : public ::testing::Test {
 protected:
  // The samples become records 1 to 5 in this order. Record 3 has an empty date, and records 2 and
  // 5 share a number and a date.
  Ordered() : s({{"T", FieldType::Character, 10}, {"N", FieldType::Number, 10, 2}, {"D", FieldType::Date, 8}}) {
    const Sample samples[] = {{"10", 10, {2023, 2, 1}},
                              {"9", 9, {2024, 1, 2}},
                              {"b", -1, {}},
                              {"\xE9", 100, {2023, 12, 31}},
                              {"B", 9, {2024, 1, 2}}};
    for (const auto& x : samples) {
      s.Append();
      s.FieldPut("T", x.text);
      s.FieldPut("N", x.number);
      s.FieldPut("D", x.day);
      s.Commit();
    }
  }
  RecordStore s;
};

TEST_F(Ordered, EachTypeSortsByItsOwnRulesAndTiesKeepRecordOrder) {
  struct Case {
    const char* field;
    bool descending;
    std::vector<int> rows;
  } cases[] = {
      {"N", false, {3, 2, 5, 1, 4}},  // 9 before 10: numbers, not text
      {"N", true, {4, 1, 2, 5, 3}},   // ties (2 and 5) keep record order
      {"D", false, {3, 1, 4, 2, 5}},  // the empty date first, then by year
      {"D", true, {2, 5, 4, 1, 3}},
      {"T", false, {1, 2, 5, 3, 4}},  // bytes: "10" < "9" < "B" < "b" < 0xE9
      {"T", true, {4, 3, 5, 2, 1}},
  };
  for (const auto& c : cases) {
    int n = s.OrderCreate(FieldKey(c.field), c.descending);
    ASSERT_NE(n, 0);
    ASSERT_TRUE(s.OrderSetActive(n));
    EXPECT_EQ(Rows(s), c.rows) << c.field << (c.descending ? " descending" : " ascending");
    // RowOfRecord must undo RecordAtRow on every row.
    for (int row = 1; row <= s.LastRec(); ++row) EXPECT_EQ(s.RowOfRecord(s.RecordAtRow(row)), row);
  }
  // Order 0 is the natural record order.
  ASSERT_TRUE(s.OrderSetActive(0));
  EXPECT_EQ(Rows(s), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(Ordered, TheOrderListKeepsKeysDirectionsAndNumbers) {
  EXPECT_EQ(FieldKey("NO_TELP"), "Server:FieldGet(\"NO_TELP\")");
  // Orders are numbered from 1 in the order they are created. The lower-case "d" is accepted
  // because field names ignore case.
  EXPECT_EQ(s.OrderCreate("Server:FieldGet(\"N\")", false), 1);
  EXPECT_EQ(s.OrderCreate("Server:FieldGet(\"d\")", true), 2);
  EXPECT_EQ(s.OrderCreate(FieldKey("T"), false), 3);
  // Accepted keys must have this exact form and name a known field. Anything else returns 0, even
  // a trailing space.
  for (const char* bad : {"", "Server:FieldGet(\"X\")", "FieldGet(\"N\")", "Server:FieldGet(N)",
                          "Server:FieldGet(\"\")", "Server:FieldGet(\"N\") "})
    EXPECT_EQ(s.OrderCreate(bad, false), 0) << bad;
  EXPECT_EQ(s.OrderCount(), 3);
  EXPECT_EQ(s.OrderKey(2), "Server:FieldGet(\"d\")");
  EXPECT_TRUE(s.OrderDescending(2));
  EXPECT_FALSE(s.OrderDescending(1));
  // Numbers outside 1 to OrderCount give an empty key and cannot be made active.
  EXPECT_EQ(s.OrderKey(0), "");
  EXPECT_EQ(s.OrderKey(4), "");
  EXPECT_FALSE(s.OrderSetActive(4));
  EXPECT_FALSE(s.OrderSetActive(-1));

  ASSERT_TRUE(s.OrderSetActive(3));
  ASSERT_TRUE(s.OrderClear(1));  // a lower order goes: the active one is renumbered
  EXPECT_EQ(s.ActiveOrder(), 2);
  EXPECT_EQ(s.OrderKey(2), FieldKey("T"));
  // The T order renumbered to 2 still sorts by bytes, giving 1, 2, 5, 3, 4.
  EXPECT_EQ(Rows(s), (std::vector<int>{1, 2, 5, 3, 4}));

  ASSERT_TRUE(s.OrderClear(2));  // the active one goes: natural order
  EXPECT_EQ(s.ActiveOrder(), 0);
  EXPECT_EQ(Rows(s), (std::vector<int>{1, 2, 3, 4, 5}));
  // Order 2 is gone, so a second clear fails.
  EXPECT_FALSE(s.OrderClear(2));
  EXPECT_EQ(s.OrderCount(), 1);
}

TEST_F(Ordered, GoTopFollowsTheActiveOrderAndSortingKeepsTheCurrentRecord) {
  // Record 2 (N=9) is current before sorting and stays current. Descending N gives rows 4, 1, 2,
  // 5, 3, so it now sits on row 3 while the top row is record 4.
  s.GoTo(2);
  ASSERT_TRUE(s.OrderSetActive(s.OrderCreate(FieldKey("N"), true)));
  EXPECT_EQ(s.RecNo(), 2);
  EXPECT_EQ(s.RowOfRecord(2), 3);
  ASSERT_TRUE(s.GoTop());
  EXPECT_EQ(s.RecNo(), 4);
  s.Append();  // not yet committed: the first row is still its own
  s.FieldPut("N", 1000.0);
  ASSERT_TRUE(s.GoTop());
  // GoTop answers record 6: with 1000 it heads the descending order.
  EXPECT_EQ(s.RecNo(), 6);
  ASSERT_TRUE(s.OrderSetActive(0));
  ASSERT_TRUE(s.GoTop());
  EXPECT_EQ(s.RecNo(), 1);

  // On an empty store GoTop fails and leaves no current record.
  RecordStore empty({{"T", FieldType::Character, 1}});
  EXPECT_FALSE(empty.GoTop());
  EXPECT_EQ(empty.RecNo(), 0);
}

// Keys and ids in store order, the way the store should hold them.
struct Reference {
  std::vector<double> keys;
  std::vector<uint64_t> ids;

  std::vector<int> Rows(bool descending) const {
    std::vector<int> rows(keys.size());
    std::iota(rows.begin(), rows.end(), 1);
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
      return descending ? keys[a - 1] > keys[b - 1] : keys[a - 1] < keys[b - 1];
    });
    return rows;
  }
};

TEST(RecordOrder, RowsStayRightThroughAppendsDeletesAndEditsWithAnOrderActive) {
  RecordStore s({{"K", FieldType::Number, 6}, {"T", FieldType::Character, 4}});
  Reference ref;
  std::mt19937 rng(12345);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(1, n)(rng); };
  const int up = s.OrderCreate(FieldKey("K"), false);
  const int down = s.OrderCreate(FieldKey("K"), true);
  ASSERT_TRUE(s.OrderSetActive(up));

  for (int step = 0; step < 3000; ++step) {
    int op = pick(100);
    // Keys from 1 to 40 over hundreds of records force many ties.
    double key = pick(40);  // few distinct keys: many ties
    if (op <= 55 || s.LastRec() == 0) {
      ASSERT_TRUE(s.Append());
      ASSERT_EQ(s.RowOfRecord(s.LastRec()), s.LastRec());  // on the last row until committed
      // An append without a K write is tracked with key 0.
      ref.keys.push_back(0);
      ref.ids.push_back(s.CurrentId());
      if (op % 2) {
        s.FieldPut("K", key);
        ref.keys.back() = key;
      }
      s.Commit();
    } else if (op <= 57) {
      // Several at once, as an upload pass may remove what the server took.
      std::vector<uint64_t> ids;
      // Each record is taken with a one-in-three chance. The ids are distinct, so the count
      // deleted must equal their number.
      for (int n = 1; n <= s.LastRec(); ++n)
        if (pick(3) == 1) ids.push_back(s.RecordId(n));
      ASSERT_EQ(s.DeleteIds(ids), static_cast<int>(ids.size()));
      for (uint64_t id : ids) {
        // Looked up by id, because record numbers close up after each deletion.
        auto at = std::find(ref.ids.begin(), ref.ids.end(), id) - ref.ids.begin();
        ref.ids.erase(ref.ids.begin() + at);
        ref.keys.erase(ref.keys.begin() + at);
      }
    } else if (op <= 75) {
      int n = pick(s.LastRec());
      s.GoTo(n);
      s.Delete();
      // Deleting record n shifts the later records down one, just as erasing index n-1 does.
      ref.keys.erase(ref.keys.begin() + n - 1);
      ref.ids.erase(ref.ids.begin() + n - 1);
    } else if (op <= 95) {
      int n = pick(s.LastRec());
      s.GoTo(n);
      s.FieldPut("K", key);
      // The reference changes at once because either path below completes the write.
      ref.keys[n - 1] = key;
      if (op % 2)
        s.Commit();
      else
        s.GoTo(pick(s.LastRec()));  // moving on completes the write too
    } else {
      // Toggles between the two orders on K, which must re-sort rows without changing record
      // numbers.
      ASSERT_TRUE(s.OrderSetActive(s.ActiveOrder() == up ? down : up));
    }
    ASSERT_EQ(s.LastRec(), static_cast<int>(ref.keys.size()));
    // Ascending or descending is compared according to which order is active.
    ASSERT_EQ(Rows(s), ref.Rows(s.ActiveOrder() == down)) << "step " << step;
    for (int row = 1; row <= s.LastRec(); ++row) ASSERT_EQ(s.RowOfRecord(s.RecordAtRow(row)), row);
    for (int n = 1; n <= s.LastRec(); ++n) ASSERT_EQ(s.RecordId(n), ref.ids[n - 1]);
  }
  // The run must have grown a large store, so the checks covered many rows and ties.
  EXPECT_GT(s.LastRec(), 100);
}

}  // namespace
}  // namespace kx
