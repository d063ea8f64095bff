// The grid of received lines on real widgets.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "RecordTableModel.h"
#include "bBrowserRead.h"

namespace kx {
namespace {

// Polls with QTest::qWaitFor, which keeps processing events between checks, and gives up after
// 5000 ms, returning false.
bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); }

// Three lines in a shown window, behind a line edit that takes the focus
// when the operator leaves the grid upwards.
class ReadGridTest : public ::testing::Test {
 protected:
  // The three lines are accepted before the grid is built, so it starts with records 1 to 3 in
  // arrival order. The line edit is added first, so it is the widget that takes the focus when the
  // grid gives it up upwards. The window must be active before setFocus can take effect, hence the
  // two waits.
  void SetUp() override {
    for (const char* line : {"05/06 10:01 201 0812345671", "05/06 10:02 202 0812345672", "05/06 10:03 203 0812345673"})
      store.AcceptLine(line);
    auto* layout = new QVBoxLayout(&window);
    before = new QLineEdit(&window);
    grid = new bBrowserRead(store, &window);
    layout->addWidget(before);
    layout->addWidget(grid);
    window.resize(600, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    grid->setFocus();
    ASSERT_TRUE(WaitFor([&] { return grid->hasFocus(); }));
  }
  // Moving the store alone does not move the grid's current row; SyncCursor brings the grid to the
  // store's record.
  void Select(int recno) {
    ASSERT_TRUE(store.GoTo(recno));
    grid->SyncCursor();
  }

  basRead store;  // in memory: no journal
  // Declared after store, so it is destroyed first, together with the grid it owns, while the
  // store that the grid reads is still alive.
  QWidget window;
  QLineEdit* before = nullptr;
  bBrowserRead* grid = nullptr;
};

TEST_F(ReadGridTest, ShowsTheBytesOfEachLineUnderTheRuler) {
  // The explicit length keeps every byte of the literal, including any byte where a C string would
  // stop.
  const std::string bytes = std::string("\xB3\xC4\xC4 ext 201 \x8E\x00\xFF trunk", 22);
  store.AcceptLine(bytes);

  std::string ruler;
  // Every tenth character is the tens digit of its position and the rest are dots: position 10
  // gives '1', 100 gives '0' and 120 gives '2'.
  for (int i = 1; i <= 120; ++i) ruler += i % 10 ? '.' : static_cast<char>('0' + (i / 10) % 10);
  ASSERT_EQ(grid->ColumnCount(), 2);
  EXPECT_EQ(grid->Column(0).caption, "No.");
  EXPECT_EQ(grid->Column(0).width, 40);
  EXPECT_EQ(grid->Column(1).field, "BACA");
  EXPECT_EQ(grid->Column(1).caption.toStdString(), ruler);
  EXPECT_EQ(grid->Column(1).width, 900);

  // The added line is the fourth record, so in the unsorted grid it sits on row 3.
  QString shown = grid->model()->data(grid->model()->index(3, 1)).toString();
  // Latin-1 maps each byte to one character, so the shown text converts back to exactly the stored
  // bytes.
  EXPECT_EQ(shown, QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
  EXPECT_EQ(shown.toLatin1().toStdString(), bytes);
}

TEST_F(ReadGridTest, DownStaysOnTheLastLineAndUpLeavesTheFirst) {
  Select(3);
  // Down on the last row neither moves the cursor nor appends a record.
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(store.RecNo(), 3);
  EXPECT_EQ(store.LastRec(), 3);
  EXPECT_TRUE(grid->hasFocus());

  Select(1);
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(store.RecNo(), 2);
  QTest::keyClick(grid, Qt::Key_Up);
  EXPECT_EQ(store.RecNo(), 1);
  EXPECT_TRUE(grid->hasFocus());
  // Up on the first row leaves the grid; the test waits for the focus change because it need not
  // happen within the key click.
  QTest::keyClick(grid, Qt::Key_Up);
  EXPECT_TRUE(WaitFor([&] { return before->hasFocus(); }));
  EXPECT_EQ(store.RecNo(), 1);
}

TEST_F(ReadGridTest, KeysFollowTheRowsOfASortedView) {
  // With this order record 3 sits on row 0 and record 1 on the last row, so Down follows the rows
  // of the view, not the record numbers.
  ASSERT_TRUE(store.OrderSetActive(store.OrderCreate(FieldKey("BACA"), true)));
  Select(3);  // the newest line, shown on top
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(store.RecNo(), 2);
  Select(1);  // shown last
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(store.RecNo(), 1);
}

TEST_F(ReadGridTest, ClickingOrSelectingALineShowsItsReport) {
  ASSERT_TRUE(store.GoTo(2));
  store.FieldPut("LASTERROR", "refused\r\nno record in the answer");
  Select(1);
  std::vector<std::string> shown;
  // Set after the first selection, so only moves made from here on are reported.
  grid->SetShowErrorInfo([&] { shown.push_back(store.FieldGetString("LASTERROR")); });

  // Down moves to record 2 and reports its stored error. The click on row 2 then selects record 3,
  // which has none, so the last report is empty.
  QTest::keyClick(grid, Qt::Key_Down);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, 1)).center());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), "refused\r\nno record in the answer");
  EXPECT_EQ(shown.back(), "");
  EXPECT_EQ(store.RecNo(), 3);

  // A hidden grid leaves the owner's display alone.
  shown.clear();
  // Hiding the window hides the grid too.
  window.hide();
  Select(1);
  EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// Sorted by a caption click, the operator still deletes the line on screen,
// and an upload pass still removes exactly the accepted lines.
TEST_F(ReadGridTest, SortedByCaptionDeleteAndPassHitTheRightLines) {
  // Two clicks on the same caption give the descending order, which puts record 3 on the top row.
  grid->CaptionClick(1);
  grid->CaptionClick(1);  // descending: the newest line on top
  ASSERT_EQ(grid->SortMark(1), "6");
  const QModelIndex top = grid->model()->index(0, 1);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(top).center());
  ASSERT_EQ(store.FieldGetString("BACA"), "05/06 10:03 203 0812345673");
  // After the delete the view keeps its order, now with record 2 on top.
  ASSERT_TRUE(store.Delete());
  EXPECT_EQ(store.LastRec(), 2);
  EXPECT_EQ(grid->model()->data(grid->model()->index(0, 1)).toString().toStdString(),
            "05/06 10:02 202 0812345672");

  struct AcceptOne : LineUploader {
    Outcome Upload(const std::string& line, std::string&) override {
      tried.push_back(line);
      return line == "05/06 10:01 201 0812345671" ? Outcome::Accepted : Outcome::Refused;
    }
    std::vector<std::string> tried;
  } uploader;
  store.SetUploader(&uploader);
  // The uploader gets the remaining lines in record order, not in the order of the view. Only the
  // accepted first line is removed, so the refused line becomes record 1.
  store.SendData();
  EXPECT_EQ(uploader.tried, (std::vector<std::string>{"05/06 10:01 201 0812345671", "05/06 10:02 202 0812345672"}));
  ASSERT_EQ(store.LastRec(), 1);
  store.GoTo(1);
  EXPECT_EQ(store.FieldGetString("BACA"), "05/06 10:02 202 0812345672");
}

}  // namespace
}  // namespace kx
