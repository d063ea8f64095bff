// The reject list against a real settings hive in a throwaway home.
#include <gtest/gtest.h>

#include <functional>

#include "FilterList.h"
#include "KxReg.h"
#include "Process.h"
#include "TempHive.h"
#include "basFilter.h"

namespace kx {
namespace {

// Returned by KxRegGetStringEx when the value is absent, so an empty stored string stays distinct
// from a missing one; the tests compare against it to prove that a value was deleted.
constexpr const char* kNone = "<no value>";

// The hive member is built before each test and destroyed after it, so every test starts with no
// Filter key and leaves nothing behind.
class FilterListTest : public ::testing::Test {
 protected:
  // Rows go into the table raw, padding and blank rows included, so the save path sees them as
  // typed. The result is what SaveFilterRead reports it kept.
  static FilterList Saved(const FilterList& rows) {
    basFilter table;
    for (const auto& r : rows) {
      table.Append();
      table.FieldPut("FILTER", r);
    }
    return SaveFilterRead(table);
  }
  // Filter_001 ... as stored, up to the first missing one.
  static FilterList Stored() {
    FilterList out;
    // Bounded by kFilterMaxEntries, so a table written in full still ends the scan.
    for (int n = 1; n <= kFilterMaxEntries; ++n) {
      std::string v = KxRegGetStringEx("Filter", FilterValueName(n), kNone);
      // The first absent name ends the list, so a value left behind past a gap would not show
      // here.
      if (v == kNone) break;
      out.push_back(v);
    }
    return out;
  }

  test::TempHive hive;
};

TEST_F(FilterListTest, LoadsWhatWasSavedOrTheDefaults) {
  // These come back whenever UserType is not 1: on a first run, and also when UserType is 0, even
  // though Filter_001 is present.
  const FilterList defaults{"INCOMING", "DATE", "-------------"};
  struct Case {
    const char* name;
    std::function<void()> hive;
    FilterList expected;
  };
  const Case cases[] = {
      {"first run", [] {}, defaults},
      {"never saved, stray values",
       [] {
         // UserType 0 counts as never saved, so this TRUNK is ignored.
         KxRegWriteDword("Filter", "UserType", 0);
         KxRegWriteString("Filter", "Filter_001", "TRUNK");
       },
       defaults},
      {"saved empty", [] { KxRegWriteDword("Filter", "UserType", 1); }, {}},
      {"gap after the first",
       [] {
         KxRegWriteDword("Filter", "UserType", 1);
         KxRegWriteString("Filter", "Filter_001", "TRUNK");
         // Filter_002 is absent, so loading stops after TRUNK and PAGE is dropped.
         KxRegWriteString("Filter", "Filter_003", "PAGE");
       },
       {"TRUNK"}},
      {"empty value ends the list",
       [] {
         KxRegWriteDword("Filter", "UserType", 1);
         KxRegWriteString("Filter", "Filter_001", "TRUNK");
         // An empty value ends the list just as an absent one does.
         KxRegWriteString("Filter", "Filter_002", "");
         KxRegWriteString("Filter", "Filter_003", "PAGE");
       },
       {"TRUNK"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The hive is shared by every case, so each case clears the key first; otherwise one case's
    // values would leak into the next.
    KxRegDeleteKey("Filter");
    c.hive();
    EXPECT_EQ(LoadFilterRead(), c.expected);
  }
}

TEST_F(FilterListTest, SavingFewerEntriesDeletesTheSurplus) {
  Saved({"A1", "B2", "C3", "D4", "E5"});
  EXPECT_EQ(Stored(), (FilterList{"A1", "B2", "C3", "D4", "E5"}));

  // The result keeps the order given, C3 before A1, with no sorting.
  EXPECT_EQ(Saved({"C3", "A1", "E5"}), (FilterList{"C3", "A1", "E5"}));

  // The fallback is 7, so this passes only if the save wrote UserType 1.
  EXPECT_EQ(KxRegGetDwordEx("Filter", "UserType", 7), 1u);
  // Rows 4 and 5 of the earlier save of five are gone after saving three.
  EXPECT_EQ(KxRegGetStringEx("Filter", "Filter_004", kNone), kNone);
  EXPECT_EQ(KxRegGetStringEx("Filter", "Filter_005", kNone), kNone);
  EXPECT_EQ(LoadFilterRead(), (FilterList{"C3", "A1", "E5"}));

  // Saving an empty list keeps it empty: the defaults do not come back.
  EXPECT_TRUE(Saved({"", "  "}).empty());
  // Blank and space-only rows count as nothing, so no Filter_001 is written.
  EXPECT_EQ(KxRegGetStringEx("Filter", "Filter_001", kNone), kNone);
  EXPECT_TRUE(LoadFilterRead().empty());
}

TEST_F(FilterListTest, BlankRowsLeaveNoGapAndEntriesLoseTheirBlanks) {
  FilterList list = Saved({"  Incoming Call  ", "", "   ", "\tdate\t", "x-x"});
  // The blank rows are dropped, later rows move up to fill their places, and spaces and tabs are
  // trimmed from both ends.
  EXPECT_EQ(list, (FilterList{"Incoming Call", "date", "x-x"}));
  EXPECT_EQ(Stored(), list);
  EXPECT_EQ(LoadFilterRead(), list);
  // The match ignores letter case: "Incoming Call" is found in "iNCOMING cALL".
  EXPECT_TRUE(FilterRejects(LoadFilterRead(), "0012 iNCOMING cALL from 0812"));
}

TEST_F(FilterListTest, MatchesAnywhereInAnyLetterCase) {
  const FilterList defaults = LoadFilterRead();
  struct Case {
    FilterList list;
    const char* line;
    bool rejected;
  };
  const Case cases[] = {
      {defaults, "  Date     Time   Ext  Line  Dialled number", true},
      {defaults, "05/06 10:01 201 01 08123456789 00:01:02", false},
      {defaults, "------------------------------------------", true},
      {defaults, "------------ twelve hyphens only", false},
      {defaults, "10:02 INCOMING 01 0812", true},
      {defaults, "10:02 incoming 01 0812", true},
      {{}, "  Date     Time   Ext  Line  Dialled number", false},
      {{"", "zzz"}, "any line of the exchange", false},
      {{"caf\xE9"}, "CALL TO CAF\xC9 201", true},  // Latin-1 letters fold too
      {{"\x8E"}, "bytes \x8E of IBM ASCII", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(FilterRejects(c.list, c.line), c.rejected);
  }
}

TEST_F(FilterListTest, TheTableHoldsAHundredRows) {
  FilterList many;
  for (int i = 1; i <= 120; ++i) many.push_back("ENTRY " + std::to_string(i));
  basFilter table;
  FillFilterRows(table, many);
  // The 120 rows are cut at kMaxRows, and Append then refuses instead of growing the table.
  EXPECT_EQ(table.LastRec(), basFilter::kMaxRows);
  EXPECT_FALSE(table.Append());
  EXPECT_EQ(table.LastRec(), basFilter::kMaxRows);

  FilterList saved = SaveFilterRead(table);
  ASSERT_EQ(saved.size(), 100u);
  // Value names are padded to three digits, so the hundredth is Filter_100.
  EXPECT_EQ(KxRegGetStringEx("Filter", "Filter_100", kNone), "ENTRY 100");
  EXPECT_EQ(LoadFilterRead(), saved);
}

}  // namespace
}  // namespace kx
