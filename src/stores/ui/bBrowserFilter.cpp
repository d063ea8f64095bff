/*
 * A grid over its own basFilter store, with one editable FILTER column and a row-number column.
 * The key commands registered in the constructor work as follows: moving on from the last row
 * appends a new row, Up on the first row moves focus to the previous control, and the delete
 * command asks before deleting. Each command returns 0 when it has handled the key and 1 to leave
 * the key to the grid.
 */
#include "bBrowserFilter.h"

#include <QAbstractItemDelegate>
#include <QFont>

#include "Boxes.h"
#include "Process.h"

namespace kx {

bBrowserFilter::bBrowserFilter(Window* questionOwner, QWidget* parent)
    : _bBrowser(parent), oBDataServer(std::make_unique<basFilter>()), questionOwner_(questionOwner) {
  QFont font(QStringLiteral("Tahoma"), 8);
  SetDataFont(font);
  font.setBold(true);
  SetCaptionFont(font);
  SetCaptionAlignment(Qt::AlignCenter);
  SetCaptionHeight(25);
  SetRowHeight(23);
  SetReadOnly(false);
  SetAutoAppend(true);
  // Tab and Shift+Tab (and Up on the first row) leave the grid, as in a dialog.
  setTabKeyNavigation(false);

  SetKeyCommand(13, [this] { return BrowserGoNextCell(); });
  SetKeyCommand(40, [this] { return BrowserCekNextRecord(); });
  SetKeyCommand(38, [this] { return BrowserCekPrevRecord(); });
  SetKeyCommand(46, [this] { return BrowserHapus(); });

  SetStore(oBDataServer.get());
  AddColumn("FILTER", QStringLiteral("FILTER (REJECT)"));
  SetInactiveSelectionColors(QColor(0, 0, 0), QColor(192, 192, 192));
  AddRowNumberColumn();
  int filter = ColumnOfField("FILTER");
  SetColumnWidth(filter, 160);
  SetColumnAlignment(filter, Qt::AlignLeft);

  EnableSortMaker();
  RecalculateLayout();
  Refresh();
}

// Detaches the store first, because the member store is destroyed before the _bBrowser base, which
// would otherwise keep pointing at it.
bBrowserFilter::~bBrowserFilter() { SetStore(nullptr); }

int bBrowserFilter::BrowserCekNextRecord() {
  if (!OnLastRow()) return 1;
  BrowserTambah();
  return 0;
}

int bBrowserFilter::BrowserCekPrevRecord() {
  if (!OnFirstRow()) return 1;
  FocusPreviousControl();
  return 0;
}

int bBrowserFilter::BrowserGoNextCell() {
  if (OnLastRow())
    BrowserTambah();
  else
    GoNextCell();
  return 0;
}

int bBrowserFilter::BrowserTambah() {
  // SyncCursor runs only when Append adds a row; a refused append changes nothing, yet the key
  // still counts as handled.
  if (oBDataServer->Append()) SyncCursor();
  return 0;
}

int bBrowserFilter::BrowserHapus() {
  if (oBDataServer->RecNo() == 0) return 0;  // no row to delete
  const bool english = LanguageIsEnglish();
  // The question is in English or Indonesian, by the language setting; answering No leaves the
  // store as it was.
  if (YesNoBox(questionOwner_, english ? "Delete?" : "Hapus?",
               english ? "Delete selected items ?" : "Apakah anda mau menghapus list-item yang dipilih ini ?"))
    oBDataServer->Delete();
  return 0;
}

void bBrowserFilter::FinishEdit() {
  // Outside editing there is nothing to commit. commitData writes the editor's text into the
  // model, and NoHint closes the editor without moving to another cell.
  if (state() != QAbstractItemView::EditingState) return;
  if (QWidget* editor = indexWidget(currentIndex())) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

}  // namespace kx
