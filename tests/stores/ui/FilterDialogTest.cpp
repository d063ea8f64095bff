// The reject-list grid and dialog on real widgets and a real settings hive.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "BoxScript.h"
#include "KxReg.h"
#include "Process.h"
#include "TempHive.h"
#include "WinFilterRead.h"

namespace kx {
namespace {

// Copies column 0 of records 1 to LastRec, in record order.
FilterList Rows(const basFilter& rows) {
  FilterList out;
  for (int r = 1; r <= rows.LastRec(); ++r) out.push_back(std::get<std::string>(rows.ValueAt(r, 0)));
  return out;
}

class FilterDialogTest : public ::testing::Test {
 protected:
  // Language 2 gives the English texts the tests expect; language 1 is put back afterwards.
  void SetUp() override { LanguageSet(2); }
  void TearDown() override { LanguageSet(1); }

  // Settings read and written by the dialog go to this hive.
  test::TempHive hive;
};

TEST_F(FilterDialogTest, DownOrEnterOnTheLastRowAddsARowUpToAHundred) {
  bBrowserFilter grid(nullptr);
  basFilter& rows = grid.DataServer();
  FillFilterRows(rows, {"INCOMING", "DATE"});
  grid.resize(300, 400);
  grid.show();
  rows.GoTo(1);

  // Starting on row 1 of two rows, Down only moves to row 2. Down on the last row appends row 3,
  // and Return on the last row appends row 4.
  QTest::keyClick(&grid, Qt::Key_Down);  // not the last row: just moves
  EXPECT_EQ(rows.LastRec(), 2);
  EXPECT_EQ(rows.RecNo(), 2);
  QTest::keyClick(&grid, Qt::Key_Down);
  EXPECT_EQ(rows.LastRec(), 3);
  EXPECT_EQ(rows.RecNo(), 3);
  QTest::keyClick(&grid, Qt::Key_Return);
  EXPECT_EQ(rows.LastRec(), 4);
  EXPECT_EQ(rows.RecNo(), 4);
  rows.GoTo(1);
  QTest::keyClick(&grid, Qt::Key_Return);  // not the last row: next row
  EXPECT_EQ(rows.RecNo(), 2);
  EXPECT_EQ(rows.LastRec(), 4);

  while (rows.LastRec() < basFilter::kMaxRows) QTest::keyClick(&grid, Qt::Key_Down);
  QTest::keyClick(&grid, Qt::Key_Down);
  QTest::keyClick(&grid, Qt::Key_Return);
  EXPECT_EQ(rows.LastRec(), basFilter::kMaxRows);
  EXPECT_EQ(rows.RecNo(), basFilter::kMaxRows);
}

TEST_F(FilterDialogTest, DeleteAsksInTheInterfaceLanguage) {
  struct Case {
    uint16_t language;
    const char* title;
    const char* text;
  };
  const Case cases[] = {
      {2, "Delete?", "Delete selected items ?"},
      {1, "Hapus?", "Apakah anda mau menghapus list-item yang dipilih ini ?"},
  };
  for (const auto& c : cases) {
    LanguageSet(c.language);
    bBrowserFilter grid(nullptr);
    basFilter& rows = grid.DataServer();
    FillFilterRows(rows, {"INCOMING", "DATE", "TRUNK"});
    grid.show();
    rows.GoTo(2);
    BoxScript boxes;
    // The first Delete is answered No and changes nothing; the second is answered Yes and removes
    // row 2, DATE.
    boxes.No().Yes();

    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(Rows(rows), (FilterList{"INCOMING", "DATE", "TRUNK"}));
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(Rows(rows), (FilterList{"INCOMING", "TRUNK"}));

    ASSERT_EQ(boxes.Shown().size(), 2u);
    for (const auto& box : boxes.Shown()) {
      EXPECT_EQ(box.kind, BoxRequest::Kind::YesNo);
      EXPECT_EQ(box.title, c.title);
      EXPECT_EQ(box.text, c.text);
    }
  }
}

// With the Filter key deleted, LoadFilterRead gives the three default rows. Each way of closing
// must write the edit back to the list and to settings, and set UserType to 1.
TEST_F(FilterDialogTest, EveryWayOfClosingSaves) {
  struct Way {
    const char* name;
    std::function<void(WinFilterRead&)> close;
  };
  const Way ways[] = {
      {"Close button", [](WinFilterRead& d) { d.CloseButton().Click(); }},
      {"EndDialog", [](WinFilterRead& d) { d.EndDialog(); }},
      {"close box", [](WinFilterRead& d) { d.Widget()->close(); }},
      {"Escape", [](WinFilterRead& d) { QTest::keyClick(d.Widget(), Qt::Key_Escape); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    KxRegDeleteKey("Filter");
    FilterList list = LoadFilterRead();
    WinFilterRead dialog(nullptr, list);
    // A zero-delay timer runs once ShowModal's loop is going, so the edits happen while the dialog
    // is modal.
    QTimer::singleShot(0, dialog.Widget(), [&] {
      basFilter& rows = dialog.Browser().DataServer();
      EXPECT_EQ(Rows(rows), (FilterList{"INCOMING", "DATE", "-------------"}));
      rows.GoTo(2);
      rows.FieldPut("FILTER", way.name);
      way.close(dialog);
    });
    dialog.ShowModal();
    EXPECT_EQ(list, (FilterList{"INCOMING", way.name, "-------------"}));
    EXPECT_EQ(LoadFilterRead(), list);
    EXPECT_EQ(KxRegGetDword("Filter", "UserType"), 1u);
  }
}

TEST_F(FilterDialogTest, ACellStillBeingTypedIsSavedWhenTheDialogCloses) {
  FilterList list = LoadFilterRead();
  WinFilterRead dialog(nullptr, list);
  QTimer::singleShot(0, dialog.Widget(), [&] {
    bBrowserFilter& grid = dialog.Browser();
    grid.DataServer().GoTo(1);
    grid.SyncCursor();
    // Typing P opens the editor with "p", so "age 2" completes "page 2". Closing while the editor
    // is still open must still store it.
    QTest::keyClick(&grid, Qt::Key_P);  // typing opens the editor with the key
    auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(grid.currentIndex()));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "age 2");
    dialog.Widget()->close();
  });
  dialog.ShowModal();
  EXPECT_EQ(list, (FilterList{"page 2", "DATE", "-------------"}));
  EXPECT_EQ(LoadFilterRead(), list);
}

TEST_F(FilterDialogTest, SavesWhatTheOperatorEditedAndShowsItAgain) {
  {
    basFilter five;
    FillFilterRows(five, {"INCOMING", "DATE", "TRUNK", "PAGE", "TOTAL"});
    SaveFilterRead(five);
  }
  FilterList list = LoadFilterRead();
  {
    WinFilterRead dialog(nullptr, list);
    QTimer::singleShot(0, dialog.Widget(), [&] {
      bBrowserFilter& grid = dialog.Browser();
      basFilter& rows = grid.DataServer();
      BoxScript boxes;
      boxes.Yes().Yes();
      rows.GoTo(5);
      // Row 5, TOTAL, goes first; the cursor then sits on the new last row, PAGE, which the second
      // Delete removes.
      QTest::keyClick(&grid, Qt::Key_Delete);
      QTest::keyClick(&grid, Qt::Key_Delete);  // the last row again: PAGE
      rows.GoTo(2);
      rows.FieldPut("FILTER", "   ");  // blanked
      rows.GoTo(3);
      // After the deletions row 3 is the last row, so Down appends row 4.
      QTest::keyClick(&grid, Qt::Key_Down);  // last row: a new one
      rows.FieldPut("FILTER", "  Call Total  ");
      dialog.CloseButton().Click();
    });
    dialog.ShowModal();
  }
  // The blanked row is dropped and the blanks around "Call Total" are trimmed.
  EXPECT_EQ(list, (FilterList{"INCOMING", "TRUNK", "Call Total"}));
  // Entries from the old five-row list beyond the new three rows are removed.
  EXPECT_EQ(KxRegGetStringEx("Filter", "Filter_004", "none"), "none");
  EXPECT_EQ(KxRegGetStringEx("Filter", "Filter_005", "none"), "none");
  EXPECT_EQ(LoadFilterRead(), list);
  // The lower-case entry rejects an upper-case line; no other entry occurs in it.
  EXPECT_TRUE(FilterRejects(list, "00:12 CALL TOTAL 0812"));

  // Reopening shows exactly the saved list.
  WinFilterRead again(nullptr, list);
  QTimer::singleShot(0, again.Widget(), [&] {
    EXPECT_EQ(Rows(again.Browser().DataServer()), list);
    again.EndDialog();
  });
  again.ShowModal();
}

}  // namespace
}  // namespace kx
