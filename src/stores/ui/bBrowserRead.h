#pragma once
#include <QWidget>
#include <functional>

#include "bBrowser.h"
#include "basRead.h"

namespace kx {

// The grid of received lines: the pending lines of basRead, read-only, under
// a ruler caption so that the operator can count columns of the fixed-pitch
// text. The store belongs to the capture core and outlives nothing here.
class bBrowserRead : public _bBrowser {
 public:
  // ".........1.........2 ... .........2": a digit at every tenth position.
  static const char kRuler[];

  explicit bBrowserRead(basRead& store, QWidget* parent = nullptr);

  basRead& ReadStore() const { return store_; }

  // The owner's ShowErrorInfo, run when the operator clicks or selects a row.
  void SetShowErrorInfo(std::function<void()> showErrorInfo) { showErrorInfo_ = std::move(showErrorInfo); }

  // Key commands (Down, Up, Enter): 0 handled, 1 for the grid's own handling.
  int BrowserCekNextRecord();
  int BrowserCekPrevRecord();
  int BrowserGoNextCell();

  void CellClick(int column) override;
  void CellSelect(int column) override;

 private:
  void ShowErrorInfo();

  basRead& store_;
  std::function<void()> showErrorInfo_;
};

}  // namespace kx
