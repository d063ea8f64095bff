#pragma once
#include <QAbstractTableModel>
#include <vector>

#include "GridColumn.h"
#include "RecordStore.h"

namespace kx {

// Shows a RecordStore as a table: one row per record in the store's active
// order, one column per GridColumn. Follows the store's notifications row by
// row, so a large store is never rebuilt for one change.
class RecordTableModel : public QAbstractTableModel, private RecordListener {
  Q_OBJECT
 public:
  explicit RecordTableModel(QObject* parent = nullptr);
  ~RecordTableModel() override;

  void SetStore(RecordStore* store);  // not owned; may be destroyed first
  void Detach();  // stops listening, silently: for the owner's destructor
  RecordStore* Store() const { return store_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool ReadOnly() const { return readOnly_; }

  // Throws std::out_of_range for a field the store does not have.
  int AddColumn(GridColumn column, int at = -1);
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  const GridColumn& Column(int c) const { return columns_.at(c); }
  GridColumn& Column(int c) { return columns_.at(c); }
  // A column the cell cursor may stand on.
  bool Selectable(int c) const { return c >= 0 && c < ColumnCount() && !columns_[c].rowNumber; }

  int RecordOfRow(int row) const;  // row from 0; 0 when there is none
  int RowOfRecord(int recno) const;  // from 0; -1 when there is none
  // True between a store change's "before" and "after": the store must not
  // be moved from the view's reactions then.
  bool InStoreChange() const { return changing_ > 0; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  void NotifyHeaderChanged();

 signals:
  void CurrentRecordMoved(int recno);

 private:
  void BeforeInsert(int row) override;
  void AfterInsert() override;
  void BeforeRemove(int row) override;
  void AfterRemove() override;
  void BeforeMove(int from, int to) override;
  void AfterMove() override;
  void BeforeReset() override;
  void AfterReset() override;
  void RowChanged(int row) override;
  void CurrentMoved(int recno) override;
  void StoreGone() override;

  RecordStore* store_ = nullptr;
  std::vector<GridColumn> columns_;
  bool readOnly_ = true;
  int changing_ = 0;
};

}  // namespace kx
