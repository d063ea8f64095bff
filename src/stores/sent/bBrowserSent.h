#pragma once
#include "bBrowser.h"
#include "basSent.h"

namespace kx {

// The grid of uploaded records: read-only, one row per call record, the
// date as DD/MM/YYYY and the cost grouped with two decimals; the duration
// in seconds is kept in the store but not shown. Captions follow the
// language chosen at start-up. The store belongs to the caller and may go
// before the grid.
class bBrowserSent : public _bBrowser {
 public:
  explicit bBrowserSent(basSent& store, QWidget* parent = nullptr);

  // Key commands; 0 when the key was handled, 1 to let the grid move.
  // Down on the last row stays there; Up on the first row hands the focus
  // to the control before the grid; Enter moves to the next cell.
  int BrowserCekNextRecord();
  int BrowserCekPrevRecord();
  int BrowserGoNextCell();

 private:
  // Row of the current record in the order shown, from 1; 0 when none.
};

}  // namespace kx
