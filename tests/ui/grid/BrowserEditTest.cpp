/*
 * Covers editing in the _bBrowser grid: typing opens an in-place editor, Return commits, and Down
 * on the last row appends only when the store accepts it. Typed text is read according to the
 * field's type. Editing a sort key moves the row, and the cursor follows it. Eight-bit bytes
 * round-trip unchanged, and a read-only grid refuses every edit. Editor finds the open line edit
 * of the current cell, and EditCell uses it to type and commit.
 */
#include <QLineEdit>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "GridFixture.h"

namespace kx {
namespace {

using test::WaitFor;

// The open editor of the current cell, if any.
QLineEdit* Editor(_bBrowser& grid) { return qobject_cast<QLineEdit*>(grid.indexWidget(grid.currentIndex())); }

// Types `text` into the cell's editor and presses Enter.
void EditCell(_bBrowser& grid, int row, int column, const QString& text) {
  // The cell is made current first, so edit opens on it and Editor can find the line edit through
  // currentIndex.
  grid.setCurrentIndex(grid.model()->index(row, column));
  grid.edit(grid.currentIndex());
  QLineEdit* editor = Editor(grid);
  ASSERT_NE(editor, nullptr);
  editor->setText(text);
  QTest::keyClick(editor, Qt::Key_Return);
  // The edit counts as closed only once the editor widget is gone; callers check the store after
  // that.
  ASSERT_TRUE(WaitFor([&] { return Editor(grid) == nullptr; }));
}

// A store that refuses a third row, as the filter list does at its limit.
class TwoRowStore : public RecordStore {
 public:
  TwoRowStore() : RecordStore({{"FILTER", FieldType::Character, 100}}) {}
  // Refuses once two records exist: with LastRec at 2 this returns false without calling the base
  // Append.
  bool Append() override { return LastRec() < 2 && RecordStore::Append(); }
};

TEST(BrowserEdit, TypingEditsInPlaceAndDownOnTheLastRowAppends) {
  TwoRowStore store;
  _bBrowser grid;
  grid.SetStore(&store);
  int filter = grid.AddColumn("FILTER", "FILTER (REJECT)", 160);
  grid.AddRowNumberColumn();
  // The row-number column takes column 0, which pushes the FILTER column one place to the right.
  ++filter;
  grid.SetReadOnly(false);
  grid.SetAutoAppend(true);
  grid.resize(300, 200);
  grid.show();

  // An empty grid with auto-append adds record 1 on Down.
  QTest::keyClick(&grid, Qt::Key_Down);  // an empty grid gets its first row
  ASSERT_EQ(store.LastRec(), 1);
  grid.SyncCursor();
  EXPECT_EQ(grid.currentIndex(), grid.model()->index(0, filter));

  // An unshifted key gives lowercase 'i', which is why the stored text starts "iNCOMING".
  QTest::keyClick(&grid, Qt::Key_I);  // typing opens the editor with the key
  QLineEdit* editor = Editor(grid);
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "NCOMING");
  QTest::keyClick(editor, Qt::Key_Return);
  ASSERT_TRUE(WaitFor([&] { return store.FieldGetString("FILTER") == "iNCOMING"; }));

  QTest::keyClick(&grid, Qt::Key_Down);
  ASSERT_EQ(store.LastRec(), 2);
  EXPECT_EQ(store.RecNo(), 2);
  grid.SyncCursor();
  EXPECT_EQ(grid.currentIndex().row(), 1);
  EditCell(grid, 1, filter, "DATE");
  store.GoTo(2);
  EXPECT_EQ(store.FieldGetString("FILTER"), "DATE");

  QTest::keyClick(&grid, Qt::Key_Down);  // refused by the store: nothing added, cursor stays
  grid.SyncCursor();
  EXPECT_EQ(store.LastRec(), 2);
  EXPECT_EQ(grid.currentIndex().row(), 1);
  EXPECT_EQ(store.RecNo(), 2);
}

TEST(BrowserEdit, EditsAreReadByTheFieldsType) {
  test::CallGrid g;
  _bBrowser& grid = *g.grid;
  grid.SetReadOnly(false);

  // Row 1 is record 2 while unsorted. A dot groups thousands and a comma marks decimals, so
  // "1.234,5" is stored as 1234.5 and shown with two decimals.
  EditCell(grid, 1, g.cost, "1.234,5");
  g.store->GoTo(2);
  EXPECT_DOUBLE_EQ(g.store->FieldGetNumber("BIAYA"), 1234.5);
  EXPECT_EQ(test::CellShown(grid, 1, g.cost), "1.234,50");

  EditCell(grid, 1, g.cost, "12abc");  // not a number: the cell keeps its value
  EXPECT_DOUBLE_EQ(g.store->FieldGetNumber("BIAYA"), 1234.5);

  // A valid leap day is stored; in the next edit an impossible day leaves the stored date
  // unchanged.
  EditCell(grid, 2, g.date, "29/02/2024");
  g.store->GoTo(3);
  EXPECT_EQ(g.store->FieldGetDate("TANGGAL"), (Date{2024, 2, 29}));
  EditCell(grid, 2, g.date, "30/02/2024");
  EXPECT_EQ(g.store->FieldGetDate("TANGGAL"), (Date{2024, 2, 29}));
}

TEST(BrowserEdit, AnEditedSortKeyMovesTheRowAndTheCursorGoesWithIt) {
  test::CallGrid g;
  _bBrowser& grid = *g.grid;
  grid.SetReadOnly(false);
  g.store->OrderSetActive(g.store->OrderCreate(FieldKey("BIAYA"), false));
  // Ascending by cost, the rows hold records 2, 3, 1, 4.
  ASSERT_EQ(test::ShownRecords(grid), (std::vector<int>{2, 3, 1, 4}));

  // A cost of 2000 puts record 2 after record 1's 1500,5 and before record 4's 250000, so it moves
  // to row 2. The cursor moves with it, and the store stays on record 2.
  EditCell(grid, 0, g.cost, "2000");  // down the rows
  EXPECT_EQ(test::ShownRecords(grid), (std::vector<int>{3, 1, 2, 4}));
  EXPECT_EQ(grid.currentIndex(), grid.model()->index(2, g.cost));
  EXPECT_EQ(g.store->RecNo(), 2);

  // Row 3 is record 4; a cost of 5 is the lowest, so it moves to row 0.
  EditCell(grid, 3, g.cost, "5");  // up the rows
  EXPECT_EQ(test::ShownRecords(grid), (std::vector<int>{4, 3, 1, 2}));
  EXPECT_EQ(grid.currentIndex(), grid.model()->index(0, g.cost));
  EXPECT_EQ(g.store->RecNo(), 4);
  EXPECT_TRUE(grid.selectionModel()->isRowSelected(0, QModelIndex()));
}

TEST(BrowserEdit, EightBitBytesAreShownAsLatin1AndWrittenBackUnchanged) {
  test::CallGrid g;
  _bBrowser& grid = *g.grid;
  std::string bytes;
  // All 128 byte values from 0x80 to 0xFF.
  for (int b = 0x80; b <= 0xFF; ++b) bytes += static_cast<char>(b);
  g.store->GoTo(1);
  g.store->FieldPut("TEXT", bytes);

  QString shown = test::CellShown(grid, 0, g.text);
  ASSERT_EQ(shown.size(), 128);
  // Each byte is shown as the character with the same code, so byte 0x80+i appears as U+0080+i.
  for (int i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].unicode(), 0x80 + i);

  grid.SetReadOnly(false);
  // Typing those characters into record 2 must store the very same bytes.
  EditCell(grid, 1, g.text, shown);  // the same characters typed into another record
  g.store->GoTo(2);
  EXPECT_EQ(g.store->FieldGetString("TEXT"), bytes);
  EditCell(grid, 0, g.text, shown + "x");  // an edit that changes nothing else keeps every byte
  g.store->GoTo(1);
  EXPECT_EQ(g.store->FieldGetString("TEXT"), bytes + "x");
}

TEST(BrowserEdit, AReadOnlyGridNeitherEditsNorAppends) {
  test::CallGrid g;
  _bBrowser& grid = *g.grid;
  grid.SetAutoAppend(true);
  g.store->GoTo(4);
  // The grid is read-only: a typed key opens no editor, Down on the last row appends nothing, and
  // setData returns false.
  QTest::keyClick(&grid, Qt::Key_X);
  EXPECT_EQ(Editor(grid), nullptr);
  QTest::keyClick(&grid, Qt::Key_Down);
  EXPECT_EQ(g.store->LastRec(), 4);
  EXPECT_FALSE(grid.model()->setData(grid.model()->index(0, g.id), "Z"));
  g.store->GoTo(1);
  EXPECT_EQ(g.store->FieldGetString("ID"), "A");
}

}  // namespace
}  // namespace kx
