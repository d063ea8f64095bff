/*
 * Checks the basic record store. This covers appending and the current record, how values are
 * fitted to their fields, refused writes and bad definitions, navigation by number and by id, and
 * deleting one record or several with the cursor rules that follow. It also checks that record ids
 * are never reused and that a derived store can refuse Append through the virtual call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "RecordStore.h"

namespace kx {
namespace {

// COST is 8 wide with 2 decimals; this drives the rounding and width cases below.
RecordStore MakeStore() {
  return RecordStore({{"NAME", FieldType::Character, 5},
                      {"COST", FieldType::Number, 8, 2},
                      {"DAY", FieldType::Date, 8}});
}

TEST(RecordStore, StartsEmptyAndAppendMakesTheNewRecordCurrent) {
  RecordStore s({{"BACA", FieldType::Character, 200}});
  EXPECT_EQ(s.LastRec(), 0);
  EXPECT_EQ(s.RecNo(), 0);
  EXPECT_EQ(s.FieldGetString("BACA"), "");
  EXPECT_FALSE(s.FieldPut("BACA", "x"));  // nothing current: nothing written

  for (const char* line : {"one", "two", "three"}) {
    ASSERT_TRUE(s.Append());
    // Each fresh record reads empty before anything is written.
    EXPECT_EQ(s.FieldGetString("BACA"), "");  // a fresh record is empty
    ASSERT_TRUE(s.FieldPut("BACA", line));
    s.Commit();
  }
  EXPECT_EQ(s.LastRec(), 3);
  EXPECT_EQ(s.RecNo(), 3);
  ASSERT_TRUE(s.GoTo(2));
  EXPECT_EQ(s.FieldGetString("baca"), "two");  // names in any letter case
}

TEST(RecordStore, ValuesAreFittedToTheirField) {
  RecordStore s = MakeStore();
  ASSERT_TRUE(s.Append());
  struct Case {
    const char* text;
    const char* stored;
  } texts[] = {{"abcdefgh", "abcde"}, {"abcde", "abcde"}, {"ab", "ab"}, {"", ""}, {"ab   x", "ab   "}};
  for (const auto& c : texts) {
    ASSERT_TRUE(s.FieldPut("NAME", c.text));
    EXPECT_EQ(s.FieldGetString("NAME"), c.stored) << c.text;
  }
  // Cut by bytes: 8-bit characters are kept as they are.
  ASSERT_TRUE(s.FieldPut("NAME", "\x80\xE9\xFF\xA0\x81\x82"));
  EXPECT_EQ(s.FieldGetString("NAME"), "\x80\xE9\xFF\xA0\x81");

  struct Num {
    double in, stored;
  } numbers[] = {{1500.5, 1500.5}, {2.345, 2.35}, {-0.001, 0}, {123456789012.0, 123456789012.0}};
  for (const auto& c : numbers) {
    ASSERT_TRUE(s.FieldPut("COST", c.in));
    EXPECT_DOUBLE_EQ(s.FieldGetNumber("COST"), c.stored) << c.in;
  }
  // The text form uses a comma as the decimal separator.
  EXPECT_EQ(s.FieldGetString("COST"), "123456789012,00");  // too wide, kept whole

  ASSERT_TRUE(s.FieldPut("DAY", Date{2024, 5, 31}));
  EXPECT_EQ(s.FieldGetDate("DAY"), (Date{2024, 5, 31}));
  // A date reads back as text in day/month/year form.
  EXPECT_EQ(s.FieldGetString("DAY"), "31/05/2024");
}

TEST(RecordStore, RefusedWritesChangeNothing) {
  RecordStore s = MakeStore();
  ASSERT_TRUE(s.Append());
  ASSERT_TRUE(s.FieldPut("COST", 7.0));
  EXPECT_FALSE(s.FieldPut("COST", "12"));                // text into a number
  EXPECT_FALSE(s.FieldPut("NAME", 3.0));                 // number into text
  EXPECT_FALSE(s.FieldPut("COST", Date{2024, 1, 1}));    // date into a number
  EXPECT_FALSE(s.FieldPut("COST", std::nan("")));
  EXPECT_FALSE(s.FieldPut("COST", std::numeric_limits<double>::infinity()));
  EXPECT_DOUBLE_EQ(s.FieldGetNumber("COST"), 7.0);
  EXPECT_EQ(s.FieldGetString("NAME"), "");
  ASSERT_TRUE(s.FieldPut("DAY", Date{2024, 2, 29}));
  // Months are checked for range and February 29 only in leap years. The empty Date is accepted as
  // a blank.
  EXPECT_FALSE(s.FieldPut("DAY", Date{2023, 2, 29}));
  EXPECT_FALSE(s.FieldPut("DAY", Date{2024, 13, 1}));
  EXPECT_EQ(s.FieldGetDate("DAY"), (Date{2024, 2, 29}));
  EXPECT_TRUE(s.FieldPut("DAY", Date{}));

  // An unknown field name throws instead of returning false. So does a record number past LastRec
  // in ValueAt.
  EXPECT_THROW(s.FieldPut("NOPE", "x"), std::out_of_range);
  EXPECT_THROW(s.FieldGet("NOPE"), std::out_of_range);
  EXPECT_THROW(s.ValueAt(2, 0), std::out_of_range);
}

TEST(RecordStore, BadDefinitionsAreRejected) {
  using V = std::vector<FieldSpec>;
  // These are rejected in turn: an empty name, zero width, decimals on text, negative decimals,
  // two names differing only in case, and an unknown type code.
  for (const V& fields : {V{{"", FieldType::Character, 5}},
                          V{{"A", FieldType::Character, 0}},
                          V{{"A", FieldType::Character, 5, 2}},
                          V{{"A", FieldType::Number, 5, -1}},
                          V{{"A", FieldType::Character, 5}, {"a", FieldType::Number, 5}},
                          V{{"A", static_cast<FieldType>('X'), 5}}})
    EXPECT_THROW(RecordStore{fields}, std::invalid_argument);
}

TEST(RecordStore, GoToOutOfRangeLeavesNoRecordCurrent) {
  RecordStore s = MakeStore();
  EXPECT_FALSE(s.GoTo(1));  // empty store
  for (int i = 0; i < 3; ++i) s.Append();
  for (int bad : {0, -1, 4, 1000}) {
    ASSERT_TRUE(s.GoTo(2));
    // A failed GoTo leaves no record current, so the write and delete that follow are refused.
    EXPECT_FALSE(s.GoTo(bad)) << bad;
    EXPECT_EQ(s.RecNo(), 0);
    EXPECT_FALSE(s.FieldPut("NAME", "x"));
    EXPECT_FALSE(s.Delete());
  }
  EXPECT_EQ(s.LastRec(), 3);
  for (int n = 1; n <= 3; ++n) {
    s.GoTo(n);
    EXPECT_EQ(s.FieldGetString("NAME"), "");  // no stray write landed anywhere
  }
}

std::vector<std::string> Names(const RecordStore& s) {
  std::vector<std::string> out;
  // Field 0 of every record, in record-number order.
  for (int n = 1; n <= s.LastRec(); ++n) out.push_back(std::get<std::string>(s.ValueAt(n, 0)));
  return out;
}

TEST(RecordStore, DeleteClosesTheGapAndKeepsTheCursorOnTheSameRow) {
  RecordStore s = MakeStore();
  for (const char* n : {"a", "b", "c", "d", "e"}) {
    s.Append();
    s.FieldPut("NAME", n);
  }
  const uint64_t idOfD = s.RecordId(4);

  s.GoTo(2);
  ASSERT_TRUE(s.Delete());
  // The records after the deleted one move down one number, so d goes from 4 to 3.
  EXPECT_EQ(Names(s), (std::vector<std::string>{"a", "c", "d", "e"}));
  EXPECT_EQ(s.RecNo(), 2);  // "c" moved up into the gap
  EXPECT_EQ(s.FieldGetString("NAME"), "c");
  EXPECT_EQ(s.RecNoOfId(idOfD), 3);

  s.GoTo(4);
  ASSERT_TRUE(s.Delete());  // the last one: the new last becomes current
  EXPECT_EQ(s.RecNo(), 3);
  EXPECT_EQ(s.FieldGetString("NAME"), "d");

  // The upload pass deletes from the highest number down.
  for (int n : {3, 1}) {
    s.GoTo(n);
    s.Delete();
  }
  EXPECT_EQ(Names(s), (std::vector<std::string>{"c"}));
  // Only "c" remains as record 1, so this delete empties the store.
  s.Delete();
  EXPECT_EQ(s.LastRec(), 0);
  EXPECT_EQ(s.RecNo(), 0);
}

TEST(RecordStore, DeleteIdsRemovesSeveralAtOnce) {
  RecordStore s = MakeStore();
  for (const char* n : {"a", "b", "c", "d", "e"}) {
    s.Append();
    s.FieldPut("NAME", n);
  }
  const uint64_t b = s.RecordId(2), d = s.RecordId(4), e = s.RecordId(5);
  s.GoTo(3);
  // d and b go. b's second copy and the unknown 999 are not counted.
  EXPECT_EQ(s.DeleteIds({d, b, b, 999}), 2);  // repeats and unknown ids are skipped
  EXPECT_EQ(Names(s), (std::vector<std::string>{"a", "c", "e"}));
  // The current record "c" moved from 3 to 2 yet stayed current.
  EXPECT_EQ(s.FieldGetString("NAME"), "c");  // the current record stayed
  EXPECT_EQ(s.RecNoOfId(e), 3);

  s.GoTo(3);
  EXPECT_EQ(s.DeleteIds({e}), 1);  // the current one went: the last row's record
  EXPECT_EQ(s.FieldGetString("NAME"), "c");
  EXPECT_EQ(s.DeleteIds({}), 0);
  // An empty list deletes nothing.
  EXPECT_EQ(s.DeleteIds({s.RecordId(1), s.RecordId(2)}), 2);
  EXPECT_EQ(s.LastRec(), 0);
  EXPECT_EQ(s.RecNo(), 0);
}

TEST(RecordStore, IdsAreStableAndNeverReused) {
  RecordStore s = MakeStore();
  std::vector<uint64_t> ids;
  for (int i = 0; i < 4; ++i) {
    s.Append();
    ids.push_back(s.CurrentId());
  }
  EXPECT_NE(ids[0], 0u);
  // Ids are nonzero and increase with each append.
  for (size_t i = 1; i < ids.size(); ++i) EXPECT_GT(ids[i], ids[i - 1]);

  s.GoTo(4);
  s.Delete();
  s.GoTo(1);
  s.Delete();
  EXPECT_EQ(s.RecNoOfId(ids[0]), 0);
  EXPECT_EQ(s.RecNoOfId(ids[3]), 0);
  // With records 1 and 4 deleted, ids[1] and ids[2] move down to numbers 1 and 2.
  EXPECT_EQ(s.RecNoOfId(ids[1]), 1);
  EXPECT_EQ(s.RecNoOfId(ids[2]), 2);

  s.Append();  // takes the place of the deleted last record, not its id
  EXPECT_GT(s.CurrentId(), ids[3]);
  EXPECT_EQ(s.RecNoOfId(s.CurrentId()), 3);

  ASSERT_TRUE(s.GoToId(ids[2]));
  EXPECT_EQ(s.RecNo(), 2);
  EXPECT_FALSE(s.GoToId(ids[0]));
  // Numbers outside 1 to LastRec give id 0.
  EXPECT_EQ(s.RecordId(0), 0u);
  EXPECT_EQ(s.RecordId(99), 0u);
}

// A store that refuses rows past a limit, the way the filter list does.
class LimitedStore : public RecordStore {
 public:
  LimitedStore() : RecordStore({{"FILTER", FieldType::Character, 100}}) {}
  // The limit is checked first, so a refused append never reaches the base and changes nothing.
  bool Append() override { return LastRec() < 2 && RecordStore::Append(); }
};

TEST(RecordStore, ADerivedStoreCanRefuseAppend) {
  LimitedStore s;
  // Calls go through a base reference to show that Append dispatches to the override.
  RecordStore& base = s;
  EXPECT_TRUE(base.Append());
  EXPECT_TRUE(base.Append());
  s.GoTo(1);
  EXPECT_FALSE(base.Append());
  EXPECT_EQ(s.LastRec(), 2);
  // The refused append keeps record 1 current.
  EXPECT_EQ(s.RecNo(), 1);
}

}  // namespace
}  // namespace kx
