#pragma once
#include <QTableView>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "CursorLink.h"
#include "GridColumn.h"
#include "RecordStore.h"

class QMenu;
class QAction;

namespace kx {

class RecordTableModel;
class SortHeader;

// The grid base of the program's record grids: a table view bound to a
// RecordStore, whose current row is the store's current record (both ways),
// with a row-number column, key commands, a context menu and sorting by a
// click on a caption. Columns are counted from 0 in the order shown.
//
// The cursor and the store's record follow each other through a CursorLink
// (CursorLink.h): the store at once, the grid at the next turn of the event
// loop or on SyncCursor.
class _bBrowser : public QTableView {
  Q_OBJECT
 public:
  explicit _bBrowser(QWidget* parent = nullptr);
  ~_bBrowser() override;

  // The store shown; not owned. It may be destroyed before the grid.
  void SetStore(RecordStore* store);
  RecordStore* Store() const;
  // Where the store's current record stands among the rows shown (the
  // active order), so key commands act on what the operator sees. An empty
  // grid counts as standing on its last row, not on its first.
  bool OnFirstRow() const;
  bool OnLastRow() const;
  RecordTableModel* Model() const { return model_; }

  // A column on a store field (std::out_of_range for an unknown field).
  int AddColumn(const std::string& field, const QString& caption, int width = 80,
                Qt::Alignment alignment = Qt::AlignLeft, const std::string& picture = {});
  // The row-number column, opened first: "No.", width 40, right-aligned.
  int AddRowNumberColumn();
  int ColumnCount() const;
  const GridColumn& Column(int column) const;
  int ColumnOfField(const std::string& name) const;  // -1 when not shown
  bool IsFieldColumn(int column) const;
  void SetColumnWidth(int column, int width);
  void SetColumnAlignment(int column, Qt::Alignment alignment);
  void SetColumnPicture(int column, const std::string& picture);
  // A typical value of the column as shown: the column is made wide enough
  // for it in the data font (and for its caption, with room for the sort
  // mark, in the caption font), never narrower than the width it was given.
  void SetColumnSample(int column, const QString& sample);
  int FittedWidth(int column) const;

  // Look. Heights are pixels.
  void SetDataFont(const QFont& font);
  void SetCaptionFont(const QFont& font);
  void SetCaptionAlignment(Qt::Alignment alignment);
  void SetCaptionHeight(int pixels);
  void SetRowHeight(int pixels);
  // The selection keeps these colours while the grid has no focus.
  void SetInactiveSelectionColors(const QColor& text, const QColor& background);

  // Read-only, or edited in place: typing starts an edit, and with automatic
  // append Down on the last row (or in an empty grid) appends a record.
  void SetReadOnly(bool readOnly);
  bool ReadOnly() const;
  void SetAutoAppend(bool on) { autoAppend_ = on; }

  // A key code (13 Enter, 38 Up, 40 Down, 46 Delete, ...) pressed without
  // Shift, Ctrl or Alt runs the command; its result 0 means handled, 1 lets
  // the grid handle the key as usual.
  using KeyCommand = std::function<int()>;
  void SetKeyCommand(int keyCode, KeyCommand command);

  // Moves the cell cursor to the next selectable cell, on to the next row
  // after the last one; false at the last cell.
  bool GoNextCell();
  // Puts the cursor on the store's current record now.
  void SyncCursor();
  CursorLink::State CursorState() const { return link_.Current(); }
  // Moves the keyboard focus to the control before the grid.
  void FocusPreviousControl();

  // Events, called after the grid's own handling; the store's current record
  // is already the row's record. Column from 0.
  virtual void CellClick(int column);
  virtual void CellSelect(int column);
  virtual void CaptionClick(int column);
  void EnableCaptionClick(bool on);

  // Context menu: an item with the same id replaces the earlier one.
  void AddContextMenuItem(int id, const QString& text, std::function<void()> command);
  QAction* ContextMenuItem(int id) const;
  QMenu* ContextMenu() const { return menu_; }

  void RecalculateLayout();
  void Refresh();

  // Caption sorting.
  void EnableSortMaker();
  void ReturnOriginalSorting();
  void ReturnOriginalSortingEx();
  void ResetSort();
  // The mark of a column's caption: "" none, "5" ascending, "6" descending;
  // it sits at the left of a numeric column's caption, else at the right.
  std::string SortMark(int column) const;
  bool SortMarkLeft(int column) const;
  bool SortMakerEnabled() const { return lSortMaker; }
  int32_t OriginalOrder() const { return nOriginalOrder; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

  bool lSortMaker = false;
  int32_t nOriginalOrder = 0;

 private:
  friend class CursorLink;
  int FirstSelectableColumn() const;
  void ClearSortMarks();
  void RedrawCaptions();

  RecordTableModel* model_;
  SortHeader* header_;
  QMenu* menu_;
  std::map<int, KeyCommand> keys_;
  bool autoAppend_ = false;
  CursorLink link_{*this};
  std::string originalKey_;
  bool originalDescending_ = false;
};

}  // namespace kx
