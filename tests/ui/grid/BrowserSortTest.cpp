/*
 * Tests the grid's sort maker. A caption click creates or reuses a store order on that column's
 * field, a repeat click flips its direction, and the column gets a mark string drawn on a chosen
 * side. The row-number column never sorts. Context-menu item 8001 restores the order that was
 * active when the sort maker was enabled, and its text follows the language setting. The SortMaker
 * fixture switches the feature on for a fresh CallGrid before each test.
 */
#include <QAction>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "GridFixture.h"
#include "Process.h"
#include "SortHeader.h"

namespace kx {
namespace {

using test::CallGrid;
using test::ShownRecords;

// Clicks 5 px inside the left edge of the column's caption, halfway down, in header viewport
// coordinates.
void ClickCaption(_bBrowser& grid, int column) {
  QHeaderView* header = grid.horizontalHeader();
  QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// One mark per column, the row-number column included; with only the cost column sorted this gives
// {"", "", "5", "", ""}.
std::vector<std::string> Marks(const _bBrowser& grid) {
  std::vector<std::string> out;
  for (int c = 0; c < grid.ColumnCount(); ++c) out.push_back(grid.SortMark(c));
  return out;
}

class SortMaker : public ::testing::Test {
 protected:
  void SetUp() override { g.grid->EnableSortMaker(); }
  CallGrid g;
};

TEST_F(SortMaker, CaptionClicksSortAndFlipAndMarkTheColumn) {
  _bBrowser& grid = *g.grid;
  RecordStore& s = *g.store;
  EXPECT_EQ(ShownRecords(grid), (std::vector<int>{1, 2, 3, 4}));

  ClickCaption(grid, g.date);  // by date, not by the DD/MM/YYYY text
  // Sorted by date the rows hold records 3, 1, 4, 2.
  EXPECT_EQ(ShownRecords(grid), (std::vector<int>{3, 1, 4, 2}));
  EXPECT_EQ(grid.SortMark(g.date), "5");
  EXPECT_FALSE(grid.SortMarkLeft(g.date));

  ClickCaption(grid, g.date);
  // The second click gives the exact reverse order.
  EXPECT_EQ(ShownRecords(grid), (std::vector<int>{2, 4, 1, 3}));
  EXPECT_EQ(grid.SortMark(g.date), "6");
  ASSERT_EQ(s.OrderCount(), 1);  // cleared and made again, not added
  EXPECT_EQ(s.OrderKey(1), "Server:FieldGet(\"TANGGAL\")");
  EXPECT_TRUE(s.OrderDescending(1));

  ClickCaption(grid, g.cost);  // 9 < 10 < 1500,5 < 250000
  // Sorting a new column adds a second order and activates it. The cost mark is drawn on the left,
  // unlike the date mark.
  EXPECT_EQ(ShownRecords(grid), (std::vector<int>{2, 3, 1, 4}));
  EXPECT_EQ(Marks(grid), (std::vector<std::string>{"", "", "5", "", ""}));
  EXPECT_TRUE(grid.SortMarkLeft(g.cost));
  EXPECT_EQ(s.OrderCount(), 2);
  EXPECT_EQ(s.ActiveOrder(), 2);

  ClickCaption(grid, g.date);  // the date order kept its last direction: now ascending
  EXPECT_EQ(ShownRecords(grid), (std::vector<int>{3, 1, 4, 2}));
  EXPECT_EQ(Marks(grid), (std::vector<std::string>{"", "5", "", "", ""}));
  // Order 2 now holds the date key and is the active one.
  EXPECT_EQ(s.OrderKey(2), "Server:FieldGet(\"TANGGAL\")");
  EXPECT_EQ(s.ActiveOrder(), 2);
}

TEST_F(SortMaker, QuickSecondClickOnACaptionCountsAsAClick) {
  _bBrowser& grid = *g.grid;
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  QHeaderView* header = grid.horizontalHeader();
  const QPoint at = header->viewport()->mapTo(
      &grid, QPoint(header->sectionViewportPosition(g.date) + 5, header->height() / 2));
  // Through the window, as the platform delivers it: two clicks well inside
  // the double-click time arrive as press, release, double click, release.
  QTest::mouseDClick(grid.windowHandle(), Qt::LeftButton, {}, at);
  EXPECT_EQ(grid.SortMark(g.date), "6");
  EXPECT_EQ(ShownRecords(grid), (std::vector<int>{2, 4, 1, 3}));
}

TEST_F(SortMaker, SortingKeepsTheCursorOnItsRecord) {
  _bBrowser& grid = *g.grid;
  g.store->GoTo(4);
  // Record 4 has the largest cost: ascending it sits on row 3, descending on row 0 with its row
  // selected.
  ClickCaption(grid, g.cost);
  grid.SyncCursor();
  EXPECT_EQ(g.store->RecNo(), 4);
  EXPECT_EQ(grid.currentIndex().row(), 3);
  ClickCaption(grid, g.cost);
  grid.SyncCursor();
  EXPECT_EQ(g.store->RecNo(), 4);
  EXPECT_EQ(grid.currentIndex().row(), 0);
  EXPECT_TRUE(grid.selectionModel()->isRowSelected(0, QModelIndex()));
}

TEST_F(SortMaker, TheRowNumberCaptionNeverSorts) {
  _bBrowser& grid = *g.grid;
  ClickCaption(grid, g.cost);
  // Neither a real click on column 0 nor a direct CaptionClick(0) adds an order or changes the
  // marks.
  ClickCaption(grid, 0);
  grid.CaptionClick(0);
  EXPECT_EQ(g.store->OrderCount(), 1);
  EXPECT_EQ(g.store->ActiveOrder(), 1);
  EXPECT_EQ(Marks(grid), (std::vector<std::string>{"", "", "5", "", ""}));
  EXPECT_FALSE(grid.SortMarkLeft(0));
}

TEST_F(SortMaker, ReturnToOriginalSortingRestoresStoreOrderFromTheTop) {
  _bBrowser& grid = *g.grid;
  ClickCaption(grid, g.cost);
  ClickCaption(grid, g.cost);
  g.store->GoTo(3);
  // Triggering this item makes the active order 0, moves the store from record 3 to record 1, and
  // clears every mark.
  QAction* item = grid.ContextMenuItem(8001);
  ASSERT_NE(item, nullptr);
  item->trigger();
  grid.SyncCursor();
  EXPECT_EQ(ShownRecords(grid), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(g.store->ActiveOrder(), 0);
  EXPECT_EQ(g.store->RecNo(), 1);
  EXPECT_EQ(grid.currentIndex().row(), 0);
  EXPECT_EQ(Marks(grid), std::vector<std::string>(5, ""));
  EXPECT_EQ(g.store->OrderCount(), 1);  // the click's order stays for next time

  ClickCaption(grid, g.date);
  // ResetSort likewise brings back the unsorted rows and clears the marks.
  grid.ResetSort();
  EXPECT_EQ(ShownRecords(grid), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(Marks(grid), std::vector<std::string>(5, ""));
}

TEST(SortMakerOff, CaptionsDoNothingUntilItIsSwitchedOn) {
  CallGrid g;
  // With the sort maker off, no order is made, no mark is set and there is no menu item 8001.
  g.grid->CaptionClick(g.cost);
  g.grid->ResetSort();
  EXPECT_EQ(g.store->OrderCount(), 0);
  EXPECT_EQ(g.grid->SortMark(g.cost), "");
  EXPECT_EQ(g.grid->ContextMenuItem(8001), nullptr);
}

TEST(SortMakerOriginal, AnOrderActiveAtTheStartIsTheOriginal) {
  CallGrid g;
  // A descending cost order is active before the sort maker is enabled, so OriginalOrder is 1.
  g.store->OrderSetActive(g.store->OrderCreate(FieldKey("BIAYA"), true));
  g.grid->EnableSortMaker();
  EXPECT_EQ(g.grid->OriginalOrder(), 1);

  ClickCaption(*g.grid, g.cost);  // re-makes that very order, ascending
  EXPECT_EQ(ShownRecords(*g.grid), (std::vector<int>{2, 3, 1, 4}));
  g.grid->ReturnOriginalSorting();
  g.grid->SyncCursor();
  EXPECT_EQ(ShownRecords(*g.grid), (std::vector<int>{4, 1, 3, 2}));  // descending again
  // The restored order starts with record 4, and the store and cursor move there.
  EXPECT_EQ(g.store->RecNo(), 4);
  EXPECT_EQ(g.grid->currentIndex().row(), 0);
}

TEST(SortMakerLanguage, TheMenuItemFollowsTheLanguage) {
  // The language is a global setting, so it is saved and restored around the cases.
  uint16_t saved = LanguageGet();
  struct Case {
    uint16_t language;
    const char* text;
  } cases[] = {{2, "Return to Original Sorting"}, {1, "Kembali ke Urutan Semula"}, {0, "Kembali ke Urutan Semula"}};
  for (const auto& c : cases) {
    LanguageSet(c.language);
    CallGrid g;
    g.grid->EnableSortMaker();
    ASSERT_NE(g.grid->ContextMenuItem(8001), nullptr);
    EXPECT_EQ(g.grid->ContextMenuItem(8001)->text(), c.text);
    // The menu holds only this one item.
    EXPECT_EQ(g.grid->ContextMenu()->actions().size(), 1);
  }
  LanguageSet(saved);
}

// Pixels of the caption row that differ between two pictures of it.
QRect Changed(const QImage& a, const QImage& b) {
  // Bounding box of the differing pixels; for example, differences at (3,1) and (5,2) give
  // QRect(3,1,3,2). Both images must be the same size.
  QRect box;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
  return box;
}

TEST_F(SortMaker, TheMarkIsDrawnAtTheLeftOfANumberAndTheRightOfOtherColumns) {
  _bBrowser& grid = *g.grid;
  QHeaderView* header = grid.horizontalHeader();
  auto picture = [&] { return header->grab().toImage(); };
  auto section = [&](int c) {
    return QRect(header->sectionViewportPosition(c), 0, header->sectionSize(c), header->height());
  };

  // The caption's text makes room for a mark only while one is shown, so
  // the mark itself is what changes between ascending and descending.
  QImage plain = picture();
  grid.CaptionClick(g.cost);
  QImage costUp = picture();
  ASSERT_FALSE(Changed(plain, costUp).isEmpty());
  grid.CaptionClick(g.cost);
  // Only the mark changes between ascending and descending, so the difference must lie inside the
  // cost section's left-hand mark area.
  QRect flipped = Changed(costUp, picture());
  ASSERT_FALSE(flipped.isEmpty());
  EXPECT_TRUE(SortHeader::MarkRect(section(g.cost), true).contains(flipped)) << flipped.x() << "," << flipped.width();

  grid.ReturnOriginalSorting();
  // Returning to the original order must restore the caption row pixel for pixel.
  EXPECT_TRUE(Changed(plain, picture()).isEmpty());

  grid.CaptionClick(g.date);
  QImage dateUp = picture();
  grid.CaptionClick(g.date);
  QRect date = Changed(dateUp, picture());
  ASSERT_FALSE(date.isEmpty());
  // The date column's mark area is on the right-hand side.
  EXPECT_TRUE(SortHeader::MarkRect(section(g.date), false).contains(date)) << date.x() << "," << date.width();
}

}  // namespace
}  // namespace kx
