/*
 * Test helpers for the grid. WaitFor pumps the Qt event loop until a condition holds, and
 * ShownRecords and CellShown read what the grid's model displays. CallGrid fills a store with four
 * records, opens a shown grid on it and puts the cursor on record 1. Its column members end up as
 * model column indexes, shifted past the row-number column.
 */
#include "GridFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace kx::test {

bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    // Gives up after 2000 ms. Each processEvents call handles events for at most 20 ms before the
    // condition is checked again.
    if (timer.elapsed() > 2000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

std::vector<int> ShownRecords(const _bBrowser& grid) {
  std::vector<int> out;
  const auto* model = grid.model();
  // Reads column 0 of every model row as an int, so it depends on the row-number column coming
  // first.
  for (int row = 0; row < model->rowCount(); ++row) out.push_back(model->index(row, 0).data().toInt());
  return out;
}

QString CellShown(const _bBrowser& grid, int row, int column) {
  return grid.model()->index(row, column).data().toString();
}

CallGrid::CallGrid()
    : store(std::make_unique<RecordStore>(std::vector<FieldSpec>{{"TANGGAL", FieldType::Date, 8},
                                                                 {"BIAYA", FieldType::Number, 14, 2},
                                                                 {"ID", FieldType::Character, 10},
                                                                 {"TEXT", FieldType::Character, 200}})),
      grid(std::make_unique<_bBrowser>()) {
  struct Row {
    Date day;
    double cost;
    const char* id;
  } rows[] = {{{2024, 3, 15}, 1500.5, "A"}, {{2025, 1, 2}, 9, "B"}, {{2023, 2, 28}, 10, "C"},
              {{2024, 12, 1}, 250000, "D"}};
  for (const auto& r : rows) {
    store->Append();
    store->FieldPut("TANGGAL", r.day);
    store->FieldPut("BIAYA", r.cost);
    store->FieldPut("ID", r.id);
    // Each record is appended, filled field by field and committed before the next one; TEXT is
    // left unset.
    store->Commit();
  }
  grid->SetStore(store.get());
  date = grid->AddColumn("TANGGAL", "DATE", 100, Qt::AlignCenter);
  cost = grid->AddColumn("BIAYA", "COST", 120, Qt::AlignRight, "999,999,999.99");
  id = grid->AddColumn("ID", "ID", 100);
  text = grid->AddColumn("TEXT", "TEXT", 200);
  grid->AddRowNumberColumn();
  ++date, ++cost, ++id, ++text;  // the row-number column opened first
  grid->resize(800, 300);
  grid->show();
  // Moves the store to record 1 first, then has the grid follow the store's cursor.
  store->GoTo(1);
  grid->SyncCursor();
}

}  // namespace kx::test
