#include <QAbstractItemModelTester>
#include <QAction>
#include <QSignalSpy>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "GridFixture.h"
#include "VirtualKey.h"

namespace kx {
namespace {

using test::CallGrid;
using test::CellShown;
using test::ShownRecords;

TEST(Browser, RowNumberColumnComesFirstAndShowsRecordNumbers) {
  CallGrid g;
  _bBrowser& grid = *g.grid;
  ASSERT_EQ(grid.ColumnCount(), 5);
  QAbstractItemModel* model = grid.model();
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "No.");
  EXPECT_EQ(grid.horizontalHeader()->sectionSize(0), 40);
  EXPECT_EQ(grid.horizontalHeader()->sectionSize(g.cost), 120);
  EXPECT_EQ(model->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
            Qt::AlignRight);
  EXPECT_FALSE(model->index(0, 0).flags() & Qt::ItemIsSelectable);
  EXPECT_TRUE(model->index(0, g.date).flags() & Qt::ItemIsSelectable);
  EXPECT_EQ(ShownRecords(grid), (std::vector<int>{1, 2, 3, 4}));

  EXPECT_EQ(CellShown(grid, 0, g.date), "15/03/2024");
  EXPECT_EQ(CellShown(grid, 0, g.cost), "1.500,50");
  EXPECT_EQ(CellShown(grid, 3, g.cost), "250.000,00");

  // Sorted, "No." still names each row's record.
  g.store->OrderSetActive(g.store->OrderCreate(FieldKey("BIAYA"), true));
  EXPECT_EQ(ShownRecords(grid), (std::vector<int>{4, 1, 3, 2}));
  EXPECT_EQ(CellShown(grid, 0, g.cost), "250.000,00");

  g.store->GoTo(2);
  g.store->Delete();  // later records move up: the numbers shown follow
  EXPECT_EQ(ShownRecords(grid), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(CellShown(grid, 0, g.id), "D");
}

TEST(Browser, CurrentRowIsTheStoresCurrentRecordBothWays) {
  CallGrid g;
  _bBrowser& grid = *g.grid;
  g.store->OrderSetActive(g.store->OrderCreate(FieldKey("BIAYA"), false));  // rows: 2 3 1 4

  g.store->GoTo(1);
  grid.SyncCursor();
  EXPECT_EQ(grid.currentIndex().row(), 2);
  EXPECT_EQ(grid.currentIndex().column(), g.date);  // the first selectable column
  EXPECT_TRUE(grid.selectionModel()->isRowSelected(2, QModelIndex()));

  grid.setCurrentIndex(grid.model()->index(3, g.id));
  EXPECT_EQ(g.store->RecNo(), 4);
  QTest::keyClick(&grid, Qt::Key_Up);
  EXPECT_EQ(g.store->RecNo(), 1);
  EXPECT_EQ(grid.currentIndex().column(), g.id);  // the cell column stays

  // A click on the row-number cell picks the row, on a selectable cell.
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(0, 0)).center());
  EXPECT_EQ(g.store->RecNo(), 2);
  EXPECT_EQ(grid.currentIndex().row(), 0);
  EXPECT_EQ(grid.currentIndex().column(), g.id);

  g.store->Append();  // on the last row until committed
  grid.SyncCursor();
  EXPECT_EQ(grid.currentIndex().row(), 4);
  g.store->Commit();  // an empty cost sorts first
  EXPECT_EQ(grid.currentIndex().row(), 0);
  EXPECT_EQ(g.store->RecNo(), 5);
  g.store->GoTo(99);
  grid.SyncCursor();
  EXPECT_FALSE(grid.currentIndex().isValid());
}

TEST(Browser, CursorLinkNamesWhereAMoveStands) {
  CallGrid g;
  _bBrowser& grid = *g.grid;
  using State = CursorLink::State;
  EXPECT_EQ(grid.CursorState(), State::Idle);

  // Moves of the record gather into one follow at the next turn of the loop.
  g.store->GoTo(3);
  EXPECT_EQ(grid.CursorState(), State::FollowPending);
  g.store->GoTo(4);
  EXPECT_EQ(grid.currentIndex().row(), 0);  // not yet
  ASSERT_TRUE(test::WaitFor([&] { return grid.CursorState() == State::Idle; }));
  EXPECT_EQ(grid.currentIndex().row(), 3);

  // A move of the cursor reaches the record at once and sends no echo back.
  grid.setCurrentIndex(grid.model()->index(1, g.id));
  EXPECT_EQ(g.store->RecNo(), 2);
  EXPECT_EQ(grid.CursorState(), State::Idle);

  // A cursor move while a follow is due keeps the follow due.
  g.store->GoTo(1);
  grid.setCurrentIndex(grid.model()->index(2, g.id));
  EXPECT_EQ(g.store->RecNo(), 3);
  EXPECT_EQ(grid.CursorState(), State::FollowPending);
  grid.SyncCursor();
  EXPECT_EQ(grid.CursorState(), State::Idle);
  EXPECT_EQ(grid.currentIndex().row(), 2);
}

// Qt's own checks of the table model, through the store's changes that
// reach a grid: appends, edits, deletes, orders, resets.
TEST(Browser, TableModelPassesQtsModelTester) {
  static std::vector<std::string> complaints;
  complaints.clear();
  const QtMessageHandler before = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg) complaints.push_back(text.toStdString());
  });
  {
    CallGrid g;
    QAbstractItemModelTester tester(g.grid->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    RecordStore& s = *g.store;
    s.Append();
    s.FieldPut("ID", "E");
    s.FieldPut("BIAYA", 3.0);
    s.Commit();
    s.GoTo(s.LastRec());
    s.Delete();  // (a removal further up renumbers the rows below: see the next test)
    g.grid->EnableSortMaker();
    g.grid->CaptionClick(g.cost);
    s.GoTo(1);
    s.FieldPut("BIAYA", 99999.0);
    s.Commit();
    s.Append();  // shows on the last row until committed
    s.Commit();
    g.grid->CaptionClick(g.cost);
    g.grid->ReturnOriginalSorting();
    s.DeleteIds({s.RecordId(1), s.RecordId(3)});
    g.grid->SetColumnWidth(g.text, 300);
    QTest::qWait(50);  // queued follows run too
  }
  qInstallMessageHandler(before);
  EXPECT_TRUE(complaints.empty()) << ::testing::PrintToString(complaints);
}

TEST(Browser, RemovalAnnouncesTheNewNumbersOfTheRowsBelow) {
  CallGrid g;
  QSignalSpy changed(g.grid->model(), &QAbstractItemModel::dataChanged);
  g.store->GoTo(2);
  g.store->Delete();
  EXPECT_EQ(ShownRecords(*g.grid), (std::vector<int>{1, 2, 3}));
  bool numbersAnnounced = false;
  for (const QList<QVariant>& signal : changed) {
    const QModelIndex from = signal[0].toModelIndex(), to = signal[1].toModelIndex();
    numbersAnnounced = numbersAnnounced || (from.column() == 0 && from.row() <= 1 && to.row() >= 2);
  }
  EXPECT_TRUE(numbersAnnounced);
}

// Counts the grid's events.
class CountingGrid : public _bBrowser {
 public:
  void CellClick(int column) override {
    _bBrowser::CellClick(column);
    clicks.push_back(column);
  }
  void CellSelect(int column) override {
    _bBrowser::CellSelect(column);
    selects.push_back(Store() ? Store()->RecNo() : -1);
  }
  std::vector<int> clicks, selects;
};

TEST(Browser, CellClickAndCellSelectReportTheStoresRecord) {
  RecordStore store({{"T", FieldType::Character, 4}});
  for (int i = 0; i < 5; ++i) store.Append();
  CountingGrid grid;
  grid.SetStore(&store);
  int t = grid.AddColumn("T", "T");
  grid.AddRowNumberColumn();
  grid.resize(300, 200);
  grid.show();
  store.GoTo(1);
  grid.SyncCursor();
  grid.selects.clear();

  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(1, t + 1)).center());
  EXPECT_EQ(grid.clicks, std::vector<int>{t + 1});
  EXPECT_EQ(grid.selects, std::vector<int>{2});

  // Moves of the store reach the grid once, when the event loop runs.
  store.GoTo(4);
  store.GoTo(3);
  store.GoTo(5);
  EXPECT_EQ(grid.selects.size(), 1u);
  ASSERT_TRUE(test::WaitFor([&] { return grid.selects.size() == 2; }));
  EXPECT_EQ(grid.selects.back(), 5);
  EXPECT_EQ(grid.currentIndex().row(), 4);

  store.Delete();  // the new last record is on another row
  grid.SyncCursor();
  store.GoTo(1);
  grid.SyncCursor();
  store.Delete();  // record 2 moved up into row 1: same row, another record
  grid.SyncCursor();
  EXPECT_EQ(grid.selects, (std::vector<int>{2, 5, 4, 1, 1}));
  EXPECT_EQ(grid.clicks.size(), 1u);
}

TEST(Browser, KeyCommandsDecideWhetherTheGridMoves) {
  CallGrid g;
  _bBrowser& grid = *g.grid;
  int result = 0, calls = 0;
  grid.SetKeyCommand(40, [&] { ++calls; return result; });
  grid.SetKeyCommand(13, [&] {
    grid.GoNextCell();
    return 0;
  });

  struct Case {
    int hookResult;
    Qt::KeyboardModifiers mods;
    int calls, recno;
  } cases[] = {
      {0, Qt::NoModifier, 1, 1},       // handled: the key goes no further
      {1, Qt::NoModifier, 1, 2},       // the grid moves as usual
      {0, Qt::KeypadModifier, 1, 1},   // the keypad's arrow is the same key
      {0, Qt::ShiftModifier, 0, 2},    // with Shift the command is not asked
      {0, Qt::ControlModifier, 0, 2},
  };
  for (const auto& c : cases) {
    g.store->GoTo(1);
    calls = 0;
    result = c.hookResult;
    QTest::keyClick(&grid, Qt::Key_Down, c.mods);
    EXPECT_EQ(calls, c.calls) << c.hookResult << " " << c.mods;
    EXPECT_EQ(g.store->RecNo(), c.recno) << c.hookResult << " " << c.mods;
  }

  g.store->GoTo(1);
  grid.setCurrentIndex(grid.model()->index(0, g.text));
  QTest::keyClick(&grid, Qt::Key_Enter, Qt::KeypadModifier);  // last cell of the row: next row
  EXPECT_EQ(grid.currentIndex(), grid.model()->index(1, g.date));
  EXPECT_EQ(g.store->RecNo(), 2);
  QTest::keyClick(&grid, Qt::Key_Return);
  EXPECT_EQ(grid.currentIndex(), grid.model()->index(1, g.cost));

  grid.setCurrentIndex(grid.model()->index(3, g.text));
  EXPECT_FALSE(grid.GoNextCell());  // the last cell of all
  EXPECT_EQ(grid.currentIndex(), grid.model()->index(3, g.text));

  EXPECT_EQ(VirtualKeyOf(Qt::Key_Up), 38);
  EXPECT_EQ(VirtualKeyOf(Qt::Key_Delete), 46);
  EXPECT_EQ(VirtualKeyOf(Qt::Key_Insert), 45);
}

TEST(Browser, LookSettingsTakeEffect) {
  CallGrid g;
  _bBrowser& grid = *g.grid;
  grid.SetCaptionHeight(25);
  grid.SetRowHeight(23);
  QFont bold("Tahoma", 8);
  bold.setBold(true);
  grid.SetDataFont(QFont("Courier New", 8));
  grid.SetCaptionFont(bold);
  grid.SetInactiveSelectionColors(QColor(0, 0, 0), QColor(192, 192, 192));
  grid.SetColumnWidth(g.text, 900);
  grid.RecalculateLayout();
  grid.Refresh();
  EXPECT_TRUE(test::WaitFor([&] { return grid.horizontalHeader()->height() == 25; }));
  EXPECT_EQ(grid.rowHeight(0), 23);
  EXPECT_EQ(grid.rowHeight(3), 23);
  EXPECT_EQ(grid.horizontalHeader()->sectionSize(g.text), 900);
  EXPECT_TRUE(grid.horizontalHeader()->font().bold());
  EXPECT_EQ(grid.font().pointSize(), 8);
  EXPECT_FALSE(grid.font().bold());
  EXPECT_EQ(grid.palette().color(QPalette::Inactive, QPalette::Highlight), QColor(192, 192, 192));
  EXPECT_EQ(grid.palette().color(QPalette::Inactive, QPalette::HighlightedText), QColor(0, 0, 0));
}

TEST(Browser, ContextMenuItemsRunTheirCommands) {
  CallGrid g;
  _bBrowser& grid = *g.grid;
  std::vector<int> ran;
  grid.AddContextMenuItem(1, "One", [&] { ran.push_back(1); });
  grid.AddContextMenuItem(2, "Two", [&] { ran.push_back(2); });
  grid.AddContextMenuItem(1, "Uno", [&] { ran.push_back(11); });  // replaces, in place
  ASSERT_EQ(grid.ContextMenu()->actions().size(), 2);
  EXPECT_EQ(grid.ContextMenu()->actions()[0]->text(), "Uno");
  grid.ContextMenuItem(1)->trigger();
  grid.ContextMenuItem(2)->trigger();
  EXPECT_EQ(ran, (std::vector<int>{11, 2}));
  EXPECT_EQ(grid.ContextMenuItem(3), nullptr);
}

TEST(Browser, FocusPreviousControlMovesToTheControlBefore) {
  // With rows and Tab navigation on, a plain focus step would only move
  // between the grid's own cells.
  RecordStore store({{"T", FieldType::Character, 10}});
  for (const char* t : {"a", "b", "c"}) {
    store.Append();
    store.FieldPut("T", t);
  }
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* before = new QLineEdit(&window);
  auto* grid = new _bBrowser(&window);
  grid->SetStore(&store);
  grid->AddColumn("T", "T");
  grid->AddColumn("T", "again");
  layout->addWidget(before);
  layout->addWidget(grid);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  grid->setFocus();
  ASSERT_TRUE(test::WaitFor([&] { return grid->hasFocus(); }));
  grid->FocusPreviousControl();
  EXPECT_TRUE(test::WaitFor([&] { return before->hasFocus(); }));
}

TEST(Browser, AStoreOutlivesItsGrid) {
  CallGrid g;
  g.store->GoTo(2);
  g.grid.reset();  // a pending cursor move dies with the grid
  test::WaitFor([] { return true; });
  g.store->Append();
  g.store->Delete();
  g.store->OrderSetActive(g.store->OrderCreate(FieldKey("ID"), true));
  EXPECT_EQ(g.store->LastRec(), 4);
}

TEST(Browser, SurvivesItsStoreAndRejectsUnknownFields) {
  CallGrid g;
  EXPECT_THROW(g.grid->AddColumn("NOPE", "x"), std::out_of_range);
  g.store.reset();
  EXPECT_EQ(g.grid->model()->rowCount(), 0);
  EXPECT_EQ(g.grid->Store(), nullptr);
  QTest::keyClick(g.grid.get(), Qt::Key_Down);
  g.grid->CaptionClick(1);
  g.grid->grab();  // paints without a store
}

}  // namespace
}  // namespace kx
