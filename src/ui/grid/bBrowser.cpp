/*
 * Builds the record grid on QTableView, with a RecordTableModel for the data, a SortHeader for the
 * captions and a context menu. The model's record moves and resets reach the CursorLink, which
 * moves the view's cursor later or on SyncCursor; the view's own cursor moves reach it through
 * currentChanged. Key and mouse handlers call SyncCursor first, so they act from the store's
 * current record, and registered key commands may take a key before the default movement.
 */
#include "bBrowser.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

#include "RecordTableModel.h"
#include "SortHeader.h"
#include "VirtualKey.h"

namespace kx {

_bBrowser::_bBrowser(QWidget* parent)
    : QTableView(parent),
      model_(new RecordTableModel(this)),
      header_(new SortHeader(
          [this](int section) {
            // The caption is read from the column on each paint, so a changed twoPart or mark
            // shows after a repaint.
            SortHeader::Caption c;
            if (section < 0 || section >= ColumnCount()) return c;
            const GridColumn& col = Column(section);
            c.twoPart = col.twoPart;
            c.markLeft = SortMarkLeft(section);
            // Column marks "5" and "6" become ascending 1 and descending -1; any other text shows
            // no mark.
            c.mark = col.mark == "5" ? 1 : (col.mark == "6" ? -1 : 0);
            return c;
          },
          this)),
      menu_(new QMenu(this)) {
  setHorizontalHeader(header_);
  setModel(model_);
  // Caption clicks stay off until EnableCaptionClick.
  header_->setSectionsClickable(false);
  header_->setSectionsMovable(false);
  header_->setHighlightSections(false);
  header_->setDefaultAlignment(Qt::AlignCenter);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSortingEnabled(false);
  setWordWrap(false);
  SetReadOnly(true);
  // A model reset also counts as a store move, so the cursor is placed again once the rows are
  // rebuilt.
  connect(model_, &RecordTableModel::CurrentRecordMoved, this, [this] { link_.StoreMoved(); });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { link_.StoreMoved(); });
  connect(header_, &QHeaderView::sectionClicked, this, [this](int section) { CaptionClick(section); });
}

_bBrowser::~_bBrowser() {
  // Signals are cut before Detach so nothing reaches the link while the grid is torn down; Detach
  // unregisters without a model reset.
  disconnect(model_, nullptr, this, nullptr);
  model_->Detach();
}

void _bBrowser::SetStore(RecordStore* store) {
  model_->SetStore(store);
  RecalculateLayout();
}

RecordStore* _bBrowser::Store() const { return model_->Store(); }

int _bBrowser::AddColumn(const std::string& field, const QString& caption, int width, Qt::Alignment alignment,
                         const std::string& picture) {
  GridColumn col;
  col.field = field;
  col.caption = caption;
  col.width = width;
  col.alignment = alignment;
  col.picture = picture;
  // The caption's mark cell follows lSortMaker as it stands when the column is added.
  col.twoPart = lSortMaker;
  int c = model_->AddColumn(std::move(col));
  header_->resizeSection(c, FittedWidth(c));
  return c;
}

int _bBrowser::AddRowNumberColumn() {
  // There is only one row-number column: an existing one is returned.
  for (int c = 0; c < ColumnCount(); ++c)
    if (Column(c).rowNumber) return c;
  GridColumn col;
  col.rowNumber = true;
  col.caption = QStringLiteral("No.");
  col.width = 40;
  col.alignment = Qt::AlignRight;
  // Inserted at position 0, so the field columns shift right.
  int c = model_->AddColumn(std::move(col), 0);
  header_->resizeSection(c, 40);
  return c;
}

int _bBrowser::ColumnCount() const { return model_->ColumnCount(); }

const GridColumn& _bBrowser::Column(int column) const { return model_->Column(column); }

int _bBrowser::ColumnOfField(const std::string& name) const {
  RecordStore* s = Store();
  int field = s ? s->FieldIndex(name) : -1;
  // Matches the field's index in the store, not the column's name; -1 when there is no store or no
  // such field.
  for (int c = 0; field >= 0 && c < ColumnCount(); ++c)
    if (!Column(c).rowNumber && Column(c).fieldIndex == field) return c;
  return -1;
}

bool _bBrowser::IsFieldColumn(int column) const {
  return column >= 0 && column < ColumnCount() && !Column(column).rowNumber && Store() != nullptr;
}

void _bBrowser::SetColumnWidth(int column, int width) {
  model_->Column(column).width = width;
  header_->resizeSection(column, FittedWidth(column));
}

void _bBrowser::SetColumnSample(int column, const QString& sample) {
  model_->Column(column).sample = sample;
  header_->resizeSection(column, FittedWidth(column));
}

int _bBrowser::FittedWidth(int column) const {
  const GridColumn& col = Column(column);
  const int captionMargin = header_->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header_);
  // E.g. a 50-pixel caption with a 4-pixel margin needs 58, and a left mark adds 20 for 78.
  int need = QFontMetrics(header_->font()).horizontalAdvance(col.caption) + 2 * captionMargin;
  if (col.twoPart) need += SortHeader::MarkRoom(SortMarkLeft(column));
  if (!col.sample.isEmpty()) {
    // The item delegate leaves this much on either side of the text.
    const int cellMargin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    need = std::max(need, QFontMetrics(font()).horizontalAdvance(col.sample) + 2 * cellMargin + 1);
  }
  // The larger of caption and sample need wins, and the result is never below the set width.
  return std::max(col.width, need);
}

void _bBrowser::SetColumnAlignment(int column, Qt::Alignment alignment) {
  model_->Column(column).alignment = alignment;
  Refresh();
}

void _bBrowser::SetColumnPicture(int column, const std::string& picture) {
  model_->Column(column).picture = picture;
  Refresh();
}

void _bBrowser::SetDataFont(const QFont& font) { setFont(font); }

void _bBrowser::SetCaptionFont(const QFont& font) { header_->setFont(font); }

void _bBrowser::SetCaptionAlignment(Qt::Alignment alignment) { header_->setDefaultAlignment(alignment); }

void _bBrowser::SetCaptionHeight(int pixels) { header_->setFixedHeight(pixels); }

void _bBrowser::SetRowHeight(int pixels) {
  QHeaderView* rows = verticalHeader();
  rows->setMinimumSectionSize(pixels);
  rows->setDefaultSectionSize(pixels);
}

void _bBrowser::SetInactiveSelectionColors(const QColor& text, const QColor& background) {
  QPalette p = palette();
  p.setColor(QPalette::Inactive, QPalette::Highlight, background);
  p.setColor(QPalette::Inactive, QPalette::HighlightedText, text);
  setPalette(p);
}

void _bBrowser::SetReadOnly(bool readOnly) {
  model_->SetReadOnly(readOnly);
  // Only a writable grid starts editing, on typing, a double click, the edit key or a click on the
  // selected cell.
  setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                           : QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

bool _bBrowser::ReadOnly() const { return model_->ReadOnly(); }

void _bBrowser::SetKeyCommand(int keyCode, KeyCommand command) {
  // An empty command removes the key's binding.
  if (command)
    keys_[keyCode] = std::move(command);
  else
    keys_.erase(keyCode);
}

bool _bBrowser::GoNextCell() {
  // Moves right to the next selectable column, then wraps to the first selectable column of the
  // next row; false on an empty grid or past the last row.
  SyncCursor();
  int rows = model_->rowCount();
  if (rows == 0) return false;
  QModelIndex cur = currentIndex();
  int row = cur.isValid() ? cur.row() : 0;
  for (int c = cur.isValid() ? cur.column() + 1 : 0; c < ColumnCount(); ++c)
    if (model_->Selectable(c)) {
      setCurrentIndex(model_->index(row, c));
      return true;
    }
  int first = FirstSelectableColumn();
  if (row + 1 >= rows || first < 0) return false;
  setCurrentIndex(model_->index(row + 1, first));
  return true;
}

bool _bBrowser::OnFirstRow() const {
  const RecordStore* s = Store();
  // The current record must sit at store row 1 of a non-empty store.
  return s && s->LastRec() > 0 && s->RowOfRecord(s->RecNo()) == 1;
}

bool _bBrowser::OnLastRow() const {
  const RecordStore* s = Store();
  // Without a store the grid counts as on its last row.
  return !s || s->RowOfRecord(s->RecNo()) == s->LastRec();
}

void _bBrowser::scrollTo(const QModelIndex& index, ScrollHint hint) {
  // A cell wider than the view (a 900-pixel line) would be scrolled to its
  // end; keep the operator's sideways position and follow only the rows.
  const int sideways = horizontalScrollBar()->value();
  QTableView::scrollTo(index, hint);
  if (index.isValid() && columnWidth(index.column()) > viewport()->width())
    horizontalScrollBar()->setValue(sideways);
}

void _bBrowser::FocusPreviousControl() {
  // QTableView takes a focus step as a move between its own cells while Tab
  // navigation is on, so walk the window's focus chain ourselves.
  for (QWidget* w = previousInFocusChain(); w && w != this; w = w->previousInFocusChain()) {
    // Skips the grid's own children and hidden, disabled or untabbable widgets; if none is found
    // in the chain, focus stays.
    if (isAncestorOf(w) || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) continue;
    w->setFocus(Qt::BacktabFocusReason);
    return;
  }
}

// Both do nothing here; mousePressEvent calls CellClick, and CursorLink calls CellSelect after
// cursor or record changes.
void _bBrowser::CellClick(int) {}
void _bBrowser::CellSelect(int) {}

void _bBrowser::EnableCaptionClick(bool on) { header_->setSectionsClickable(on); }

void _bBrowser::AddContextMenuItem(int id, const QString& text, std::function<void()> command) {
  QAction* old = ContextMenuItem(id);
  // Deleting the old action after the insert also takes it off the menu.
  auto* action = new QAction(text, menu_);
  action->setData(id);
  connect(action, &QAction::triggered, this, [command = std::move(command)] {
    // An empty command makes the item do nothing when chosen.
    if (command) command();
  });
  menu_->insertAction(old, action);  // in the old one's place, or at the end
  delete old;
}

QAction* _bBrowser::ContextMenuItem(int id) const {
  // Returns the first action whose data equals id; AddContextMenuItem replaces by id, so ids stay
  // unique.
  for (QAction* a : menu_->actions())
    if (a->data().toInt() == id) return a;
  return nullptr;
}

void _bBrowser::RecalculateLayout() {
  // Each column is refitted from its caption, sample and width, then the view's scroll ranges
  // follow.
  for (int c = 0; c < ColumnCount(); ++c) header_->resizeSection(c, FittedWidth(c));
  updateGeometries();
}

void _bBrowser::Refresh() {
  // Only repaints: cell text is read from the model again, while column widths stay as they are.
  viewport()->update();
  header_->viewport()->update();
}

void _bBrowser::keyPressEvent(QKeyEvent* event) {
  SyncCursor();  // a key moves from where the store's record is
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  if (mods == Qt::NoModifier) {
    // Only unmodified keys (keypad allowed) reach the key commands and auto-append; a command
    // returning 0 consumes the key, and any other value lets the default handling run.
    auto it = keys_.find(VirtualKeyOf(event->key()));
    if (it != keys_.end()) {
      KeyCommand command = it->second;  // the command may change the table
      if (command() == 0) {
        event->accept();
        return;
      }
    }
    if (event->key() == Qt::Key_Down && autoAppend_ && !ReadOnly() && Store()) {
      int rows = model_->rowCount();
      // Down on the last row, or on an empty grid, appends a record instead of moving.
      if (rows == 0 || currentIndex().row() == rows - 1) {
        Store()->Append();  // the store may refuse; the cursor follows it either way
        event->accept();
        return;
      }
    }
  }
  QTableView::keyPressEvent(event);
}

void _bBrowser::mousePressEvent(QMouseEvent* event) {
  SyncCursor();
  // The hit cell is taken before the default press, which may move the current index.
  QModelIndex at = indexAt(event->position().toPoint());
  QTableView::mousePressEvent(event);
  if (!at.isValid()) return;
  if (!model_->Selectable(at.column())) {
    // The row-number cell picks its row, never itself.
    QModelIndex cur = currentIndex();
    int col = cur.isValid() && model_->Selectable(cur.column()) ? cur.column() : FirstSelectableColumn();
    if (col < 0) return;
    setCurrentIndex(model_->index(at.row(), col));
  }
  // Only a left click reports CellClick, with the column of the current cell.
  if (event->button() == Qt::LeftButton && currentIndex().isValid()) CellClick(currentIndex().column());
}

void _bBrowser::contextMenuEvent(QContextMenuEvent* event) {
  // With no items the menu is not shown, and the event is accepted either way.
  if (!menu_->actions().isEmpty()) menu_->popup(event->globalPos());
  event->accept();
}

void _bBrowser::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // While the store reshapes itself the view moves its cursor on its own;
  // the store tells where its record went once it is done.
  if (!current.isValid() || model_->InStoreChange()) return;
  link_.GridMoved(current);
}

void _bBrowser::SyncCursor() { link_.Sync(); }

// -1 when there are no columns or only the row-number column.
int _bBrowser::FirstSelectableColumn() const {
  for (int c = 0; c < ColumnCount(); ++c)
    if (model_->Selectable(c)) return c;
  return -1;
}

}  // namespace kx
