#pragma once
#include <QString>
#include <Qt>
#include <string>

namespace kx {

// One column of a record grid: the row-number column or a field of the store.
struct GridColumn {
  bool rowNumber = false;  // shows the record number; never selected, never sorted
  std::string field;       // store field (empty for the row-number column)
  int fieldIndex = -1;     // the field's index in the store
  QString caption;
  int width = 80;           // the least width; the shown one fits caption and sample
  QString sample;          // a typical value as shown, for the width
  Qt::Alignment alignment = Qt::AlignLeft;
  std::string picture;     // numbers: e.g. "999,999,999.99"
  bool twoPart = false;    // the caption has a sort-mark cell
  std::string mark;        // "" none, "5" ascending, "6" descending
};

}  // namespace kx
