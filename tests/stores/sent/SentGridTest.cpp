// The grid of uploaded records on real widgets (offscreen).
#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>
#include <map>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "GridFixture.h"
#include "Http.h"
#include "JSONParser.h"
#include "Process.h"
#include "SentTestSupport.h"
#include "TempHome.h"
#include "TestHttpServer.h"
#include "SortHeader.h"
#include "bBrowserSent.h"

#include <QFontMetrics>
#include <QStyle>

namespace kx {
namespace {

using test::CellShown;
using test::ShownRecords;

class Language {
 public:
  // Switches the language code for the scope and restores the previous one on destruction. Code 2
  // gives the English captions in these tests, 1 the Indonesian.
  explicit Language(uint16_t code) : saved_(LanguageGet()) { LanguageSet(code); }
  ~Language() { LanguageSet(saved_); }

 private:
  uint16_t saved_;
};

void Add(basSent& store, const std::string& json) {
  JSONParser answer;
  // A parse error fails the test with the parser's message before anything is appended.
  ASSERT_TRUE(answer.LoadFromString(json)) << answer.cErrMsg;
  store.AppendAnswer(*answer.RootJson()->ValAsObject());
}

void ClickCaption(_bBrowser& grid, int column) {
  QHeaderView* header = grid.horizontalHeader();
  // Clicks 5 pixels inside the section's left edge at half the header's height, which lands on the
  // caption whatever the column's width.
  QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// The columns whose caption carries a mark, with the mark.
std::map<int, std::string> Marked(const _bBrowser& grid) {
  std::map<int, std::string> out;
  // Only columns with a non-empty mark are listed, so an empty map means no caption is marked.
  for (int c = 0; c < grid.ColumnCount(); ++c)
    if (!grid.SortMark(c).empty()) out[c] = grid.SortMark(c);
  return out;
}

// Four records whose dates, costs and store order all disagree; 9 < 10
// shows that costs sort as numbers.
class SentGrid : public ::testing::Test {
 protected:
  SentGrid() {
    // Dates ascending give records 3, 1, 4, 2. Costs ascending give 2, 3, 1, 4.
    Add(store, R"({"ID":1,"Tanggal":"2024-03-15","Biaya":1500.5})");
    Add(store, R"({"ID":2,"Tanggal":"2025-01-02","Biaya":9})");
    Add(store, R"({"ID":3,"Tanggal":"2023-02-28","Biaya":10})");
    Add(store, R"({"ID":4,"Tanggal":"2024-12-01","Biaya":250000})");
    grid = std::make_unique<bBrowserSent>(store, &window);
    layout->addWidget(before);
    layout->addWidget(grid.get());
    window.resize(900, 300);
    window.show();
    // Makes record 1 current and has the grid show it before each test.
    store.GoTo(1);
    grid->SyncCursor();
  }

  // Declared first, so the language is set before the store and grid are built and restored only
  // after they are destroyed.
  Language english{2};
  basSent store;
  QWidget window;
  QVBoxLayout* layout = new QVBoxLayout(&window);
  // The line edit comes before the grid in focus order, which lets a test see the focus leave the
  // grid upward.
  QLineEdit* before = new QLineEdit(&window);
  std::unique_ptr<bBrowserSent> grid;
  // Column numbers of TANGGAL and BIAYA in the grid.
  const int date = 1, cost = 8;
};

// With the fonts actually in use, every caption (and room for its sort
// mark) and a typical record's every value fit their cells uncut.
TEST(SentGridLayout, CaptionsAndTypicalValuesFitTheirCells) {
  for (uint16_t code : {1, 2}) {
    SCOPED_TRACE(code);
    Language language(code);
    basSent store;
    Add(store, R"({"ID":1234567,"Tanggal":"2024-12-31","Jam":"23:59","Ext":"2001","Line":"01",)"
               R"("NoTelp":"081234567890","Keterangan":"Internasional","Durasi":"00:02'05\"",)"
               R"("DurasiDetik":125,"Biaya":1250000})");
    bBrowserSent grid(store);
    grid.resize(1200, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QHeaderView* header = grid.horizontalHeader();
    // The test asserts that a caption plus two header margins plus the room for its mark fits the
    // section. It asserts that a value plus a focus-frame margin and one pixel on each side fits
    // too.
    const QFontMetrics captionFont(header->font()), dataFont(grid.font());
    const int captionMargin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int cellMargin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    // Column 0 is skipped: it shows the row number.
    for (int col = 1; col < grid.ColumnCount(); ++col) {
      const QString caption = grid.model()->headerData(col, Qt::Horizontal).toString();
      const QString shown = grid.model()->data(grid.model()->index(0, col)).toString();
      const int width = header->sectionSize(col);
      EXPECT_LE(captionFont.horizontalAdvance(caption) + 2 * captionMargin +
                    SortHeader::MarkRoom(grid.SortMarkLeft(col)), width)
          << caption.toStdString();
      EXPECT_LE(dataFont.horizontalAdvance(shown) + 2 * cellMargin, width) << shown.toStdString();
      EXPECT_FALSE(shown.isEmpty()) << caption.toStdString();
    }
  }
}

TEST(SentGridLayout, ColumnsCaptionsAndLookInBothLanguages) {
  // Column 0 has no field because it shows the row number.
  const std::vector<std::string> fields = {"", "TANGGAL", "JAM", "EXTENSION", "LINE", "NO_TELP",
                                           "KETERANGAN", "DURASI", "BIAYA", "ID"};
  const std::vector<int> widths = {40, 60, 40, 40, 40, 100, 300, 60, 70, 60};
  struct Case {
    uint16_t language;
    std::vector<QString> captions;
  } cases[] = {
      {2, {"No.", "DATE", "TIME", "EXT", "LINE", "PHONE", "DESCRIPTION", "DURATION", "COST", "ID"}},
      {1, {"No.", "TANGGAL", "JAM", "EXT", "LINE", "NOMOR", "KETERANGAN", "DURASI", "COST", "ID"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    Language language(c.language);
    basSent store;
    bBrowserSent grid(store);
    ASSERT_EQ(grid.ColumnCount(), 10);
    EXPECT_TRUE(grid.Column(0).rowNumber);
    for (int col = 0; col < 10; ++col) {
      EXPECT_EQ(grid.model()->headerData(col, Qt::Horizontal).toString(), c.captions[col]) << col;
      EXPECT_EQ(grid.Column(col).field, fields[col]) << col;
      EXPECT_GE(grid.horizontalHeader()->sectionSize(col), widths[col]) << col;  // wider where the font needs it
    }
    // The duration in seconds has no column.
    EXPECT_EQ(grid.ColumnOfField("DURASI_DTK"), -1);
    EXPECT_EQ(grid.Column(1).alignment & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(grid.Column(7).alignment & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(grid.Column(8).picture, "999,999,999.99");
    EXPECT_TRUE(grid.ReadOnly());
    EXPECT_TRUE(grid.SortMakerEnabled());
  }

  basSent store;
  bBrowserSent grid(store);
  grid.show();
  // The header reaches its final height only after the grid is shown, so the test waits for it.
  EXPECT_TRUE(test::WaitFor([&] { return grid.horizontalHeader()->height() == 23; }));
  EXPECT_EQ(grid.verticalHeader()->defaultSectionSize(), 20);
  const QFont caption = grid.horizontalHeader()->font();
  EXPECT_EQ(caption.family(), "Tahoma");
  EXPECT_EQ(caption.pointSize(), 8);
  EXPECT_TRUE(caption.bold());
  EXPECT_EQ(grid.horizontalHeader()->defaultAlignment(), Qt::AlignCenter);
  EXPECT_EQ(grid.palette().color(QPalette::Inactive, QPalette::Highlight), QColor(192, 192, 192));
  EXPECT_EQ(grid.palette().color(QPalette::Inactive, QPalette::HighlightedText), QColor(0, 0, 0));
}

TEST(SentGridRecord, AnUploadedRecordShowsAsTheOperatorReadsIt) {
  test::TempHome home;
  test::ProxyEnv direct;
  test::TestHttpServer server({.body = test::kExampleAnswer});
  basSent store;
  bBrowserSent grid(store);
  store.cHttpLokasi = server.Address();
  // A real upload to the local server, whose example answer becomes the one record shown.
  ASSERT_TRUE(store.SendData("31/05/24 08:15 201 01 1234 00:01:05"));
  ASSERT_EQ(grid.model()->rowCount(), 1);
  const std::vector<QString> shown = {"1", "31/05/2024", "08:15", "201", "01", "1234",
                                      "LOCAL", "00:01:05", "1.500,50", "7"};
  for (int col = 0; col < 10; ++col) EXPECT_EQ(CellShown(grid, 0, col), shown[col]) << col;
}

TEST_F(SentGrid, KeysStayInsideTheRowsAndLeaveAtTheTop) {
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  grid->setFocus();
  ASSERT_TRUE(test::WaitFor([&] { return grid->hasFocus(); }));

  QTest::keyClick(grid.get(), Qt::Key_Down);
  EXPECT_EQ(store.RecNo(), 2);
  store.GoTo(4);
  // Down on the last row neither moves nor appends a record.
  QTest::keyClick(grid.get(), Qt::Key_Down);  // the last row: nothing
  EXPECT_EQ(store.RecNo(), 4);
  EXPECT_EQ(store.LastRec(), 4);
  QTest::keyClick(grid.get(), Qt::Key_Return);  // next cell
  // Return moves one cell right on the same row, here row index 3, column 2.
  EXPECT_EQ(grid->currentIndex(), grid->model()->index(3, 2));

  // Sorted by date the rows show 3 1 4 2: rows count, not record numbers.
  ClickCaption(*grid, date);
  store.GoTo(4);
  // Record 4 is on row 3 in date order, so Down goes to row 4, record 2.
  QTest::keyClick(grid.get(), Qt::Key_Down);
  EXPECT_EQ(store.RecNo(), 2);
  QTest::keyClick(grid.get(), Qt::Key_Down);
  EXPECT_EQ(store.RecNo(), 2);
  store.GoTo(1);
  QTest::keyClick(grid.get(), Qt::Key_Up);
  // Record 1 is on row 2, so Up goes to row 1, record 3.
  EXPECT_EQ(store.RecNo(), 3);
  EXPECT_TRUE(grid->hasFocus());
  QTest::keyClick(grid.get(), Qt::Key_Up);  // the first row: the focus goes back
  EXPECT_EQ(store.RecNo(), 3);
  EXPECT_TRUE(test::WaitFor([&] { return before->hasFocus(); }));
}

TEST_F(SentGrid, CaptionClicksSortByDateThenCost) {
  EXPECT_EQ(ShownRecords(*grid), (std::vector<int>{1, 2, 3, 4}));
  ClickCaption(*grid, date);
  // The first click sorts ascending; a second click on the same caption sorts descending.
  EXPECT_EQ(ShownRecords(*grid), (std::vector<int>{3, 1, 4, 2}));
  EXPECT_EQ(grid->SortMark(date), "5");
  EXPECT_FALSE(grid->SortMarkLeft(date));

  ClickCaption(*grid, date);
  EXPECT_EQ(ShownRecords(*grid), (std::vector<int>{2, 4, 1, 3}));
  EXPECT_EQ(grid->SortMark(date), "6");

  ClickCaption(*grid, cost);
  // Sorting by cost moves the only mark to the cost caption, placed on its left.
  EXPECT_EQ(ShownRecords(*grid), (std::vector<int>{2, 3, 1, 4}));
  EXPECT_EQ(Marked(*grid), (std::map<int, std::string>{{cost, "5"}}));
  EXPECT_TRUE(grid->SortMarkLeft(cost));
  EXPECT_EQ(CellShown(*grid, 3, cost), "250.000,00");

  ClickCaption(*grid, 0);  // "No." never sorts
  EXPECT_EQ(ShownRecords(*grid), (std::vector<int>{2, 3, 1, 4}));
  EXPECT_EQ(Marked(*grid), (std::map<int, std::string>{{cost, "5"}}));
  // Clicking date twice and cost once leaves two orders in the store.
  EXPECT_EQ(store.OrderCount(), 2);
}

TEST_F(SentGrid, ReturnToOriginalSortingShowsStoreOrderFromTheFirstRecord) {
  ClickCaption(*grid, date);
  ClickCaption(*grid, cost);
  store.GoTo(3);
  grid->SyncCursor();
  // The context-menu action with id 8001.
  QAction* item = grid->ContextMenuItem(8001);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), "Return to Original Sorting");
  item->trigger();
  grid->SyncCursor();
  EXPECT_EQ(ShownRecords(*grid), (std::vector<int>{1, 2, 3, 4}));
  // After the reset, the store's first record is current and shown on the first row.
  EXPECT_EQ(store.RecNo(), 1);
  EXPECT_EQ(grid->currentIndex().row(), 0);
  EXPECT_TRUE(Marked(*grid).empty());

  // Another language gives the same action its own text.
  Language indonesian(1);
  basSent other;
  bBrowserSent grid2(other);
  ASSERT_NE(grid2.ContextMenuItem(8001), nullptr);
  EXPECT_EQ(grid2.ContextMenuItem(8001)->text(), "Kembali ke Urutan Semula");
}

}  // namespace
}  // namespace kx
