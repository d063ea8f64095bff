#pragma once
#include <QWidget>
#include <memory>

#include "bBrowser.h"
#include "basFilter.h"

namespace kx {

class Window;

// The grid of the reject-list dialog: edits its own basFilter in place, a
// row at a time, at most 100 rows.
class bBrowserFilter : public _bBrowser {
 public:
  // `questionOwner` owns the delete question (the dialog; may be null).
  explicit bBrowserFilter(Window* questionOwner, QWidget* parent = nullptr);
  ~bBrowserFilter() override;

  basFilter& DataServer() const { return *oBDataServer; }

  // Key commands (Down, Up, Enter, Delete): 0 handled, 1 for the grid.
  int BrowserCekNextRecord();
  int BrowserCekPrevRecord();
  int BrowserGoNextCell();
  // A new empty row at the end (refused silently at 100).
  int BrowserTambah();
  // Asks, then deletes the current row.
  int BrowserHapus();

  // Puts a cell that is being edited into the store.
  void FinishEdit();

 private:
  std::unique_ptr<basFilter> oBDataServer;
  Window* questionOwner_;
};

}  // namespace kx
