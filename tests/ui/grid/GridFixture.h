#pragma once
#include <QAbstractItemModel>
#include <functional>
#include <memory>
#include <vector>

#include "RecordStore.h"
#include "RecordTableModel.h"
#include "bBrowser.h"

namespace kx::test {

// Runs the event loop until `done` holds or two seconds pass.
bool WaitFor(const std::function<bool()>& done);

// Record numbers as the "No." column (column 0) shows them, top to bottom.
std::vector<int> ShownRecords(const _bBrowser& grid);

QString CellShown(const _bBrowser& grid, int row, int column);

// A call-record-like store (DATE, COST, ID, TEXT) with four records in a
// shown grid: "No.", DATE, COST ("999,999,999.99"), ID, TEXT.
struct CallGrid {
  CallGrid();
  std::unique_ptr<RecordStore> store;
  std::unique_ptr<_bBrowser> grid;
  int date = -1, cost = -1, id = -1, text = -1;
};

}  // namespace kx::test
