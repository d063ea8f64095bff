/*
 * Maps grid rows, counted from 0, onto the store's rows, counted from 1, and answers Qt's model
 * queries from store values through CellText. The store's Before/After notifications bracket Qt's
 * begin/end calls one row at a time. changing_ counts how deep inside such a bracket the model is,
 * so the view can tell its own cursor moves apart from the store's.
 */
#include "RecordTableModel.h"

#include <stdexcept>

#include "CellText.h"

namespace kx {

RecordTableModel::RecordTableModel(QObject* parent) : QAbstractTableModel(parent) {}

RecordTableModel::~RecordTableModel() {
  // Unregisters, so the store keeps no listener pointer to a destroyed model.
  if (store_) store_->RemoveListener(this);
}

void RecordTableModel::SetStore(RecordStore* store) {
  // The reset wraps both the store swap and the column pruning, so views never see columns that
  // point at another store's fields.
  beginResetModel();
  if (store_) store_->RemoveListener(this);
  store_ = store;
  if (store_) store_->AddListener(this);
  // Columns find their fields again by name; those the new store lacks go.
  std::erase_if(columns_, [&](GridColumn& c) {
    if (c.rowNumber) return false;
    c.fieldIndex = store_ ? store_->FieldIndex(c.field) : -1;
    return c.fieldIndex < 0;
  });
  endResetModel();
}

void RecordTableModel::Detach() {
  if (store_) store_->RemoveListener(this);
  store_ = nullptr;
}

int RecordTableModel::AddColumn(GridColumn column, int at) {
  if (!column.rowNumber) {
    column.fieldIndex = store_ ? store_->FieldIndex(column.field) : -1;
    // A field column needs its field to exist now; the row-number column has none.
    if (column.fieldIndex < 0) throw std::out_of_range("grid: no field \"" + column.field + "\" to show");
  }
  // An out-of-range position, including the default -1, appends.
  if (at < 0 || at > ColumnCount()) at = ColumnCount();
  beginInsertColumns(QModelIndex(), at, at);
  columns_.insert(columns_.begin() + at, std::move(column));
  endInsertColumns();
  return at;
}

// Store rows count from 1: grid row 0 asks the store for its row 1.
int RecordTableModel::RecordOfRow(int row) const { return store_ ? store_->RecordAtRow(row + 1) : 0; }

int RecordTableModel::RowOfRecord(int recno) const { return store_ ? store_->RowOfRecord(recno) - 1 : -1; }

int RecordTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !store_ ? 0 : store_->LastRec();
}

int RecordTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount(); }

QVariant RecordTableModel::data(const QModelIndex& index, int role) const {
  if (!store_ || !index.isValid()) return {};
  const GridColumn& col = columns_.at(index.column());
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(col.alignment | Qt::AlignVCenter);
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  int recno = RecordOfRow(index.row());
  if (recno == 0) return {};
  // The row-number column shows the record number and offers nothing to edit.
  if (col.rowNumber) return role == Qt::DisplayRole ? QVariant(QString::number(recno)) : QVariant();
  const FieldSpec& field = store_->Field(col.fieldIndex);
  const FieldValue& value = store_->ValueAt(recno, col.fieldIndex);
  std::string text = role == Qt::DisplayRole ? CellText(field, value, col.picture) : CellEditText(field, value);
  // Cell bytes map one to one onto Latin-1 characters; setData converts back the same way.
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

bool RecordTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!store_ || readOnly_ || role != Qt::EditRole || !index.isValid()) return false;
  const GridColumn& col = columns_.at(index.column());
  int recno = RecordOfRow(index.row());
  if (col.rowNumber || recno == 0) return false;
  auto parsed = ParseCellText(store_->Field(col.fieldIndex), value.toString().toLatin1().toStdString());
  if (!parsed) return false;  // the cell keeps its value
  // FieldPutValue takes no record, so the store is first moved to the edited one.
  if (store_->RecNo() != recno) store_->GoTo(recno);
  if (!store_->FieldPutValue(col.fieldIndex, *parsed)) return false;
  // A refused put returns false before Commit; an accepted one is committed at once.
  store_->Commit();
  return true;
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical || section < 0 || section >= ColumnCount()) return {};
  if (role == Qt::DisplayRole) return columns_[section].caption;
  return {};
}

Qt::ItemFlags RecordTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid() || !Selectable(index.column())) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (!readOnly_) f |= Qt::ItemIsEditable;
  return f;
}

void RecordTableModel::NotifyHeaderChanged() {
  if (ColumnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, ColumnCount() - 1);
}

void RecordTableModel::BeforeInsert(int row) {
  ++changing_;
  // Store row n is Qt row n - 1; e.g. an insert at store row 1 is Qt row 0.
  beginInsertRows(QModelIndex(), row - 1, row - 1);
}

void RecordTableModel::AfterInsert() {
  endInsertRows();
  --changing_;
}

void RecordTableModel::BeforeRemove(int row) {
  ++changing_;
  beginRemoveRows(QModelIndex(), row - 1, row - 1);
}

void RecordTableModel::AfterRemove() {
  endRemoveRows();
  --changing_;
  // Later records moved up one number: the row-number column changed too.
  const int rows = rowCount();
  for (int c = 0; c < ColumnCount() && rows > 0; ++c)
    if (columns_[c].rowNumber) emit dataChanged(index(0, c), index(rows - 1, c), {Qt::DisplayRole});
}

void RecordTableModel::BeforeMove(int from, int to) {
  ++changing_;
  // Qt names the row the moved one goes before, counted before the move.
  int dest = to > from ? to : to - 1;
  // E.g. from 2 to 5: Qt row 1 goes before Qt row 5 and ends at index 4; from 5 to 2: dest is 1,
  // and row 4 ends at index 1.
  beginMoveRows(QModelIndex(), from - 1, from - 1, QModelIndex(), dest);
}

void RecordTableModel::AfterMove() {
  endMoveRows();
  --changing_;
}

void RecordTableModel::BeforeReset() {
  ++changing_;
  beginResetModel();
}

void RecordTableModel::AfterReset() {
  endResetModel();
  --changing_;
}

void RecordTableModel::RowChanged(int row) {
  // One store row changed: every column of its Qt row is repainted.
  if (ColumnCount() > 0) emit dataChanged(index(row - 1, 0), index(row - 1, ColumnCount() - 1));
}

void RecordTableModel::CurrentMoved(int recno) { emit CurrentRecordMoved(recno); }

void RecordTableModel::StoreGone() {
  beginResetModel();
  // The pointer is dropped without RemoveListener, inside a reset so the views empty.
  store_ = nullptr;
  endResetModel();
}

}  // namespace kx
