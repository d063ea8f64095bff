/*
 * Carries out the link's states: StoreMoved queues one Sync on the grid's event loop, Sync runs
 * the pending follow, and GridMoved moves the store. InState marks which side is moving, so a
 * notification that a move sets off is taken as its echo and is not passed back.
 */
#include "CursorLink.h"

#include <QItemSelectionModel>

#include "RecordTableModel.h"
#include "bBrowser.h"

namespace kx {

namespace {

// Enters a state for the length of a move, then returns to the one before
// (a pending follow survives a move of the cursor made meanwhile).
class InState {
 public:
  InState(CursorLink::State& state, CursorLink::State now) : state_(state), before_(state) { state_ = now; }
  // Restores the earlier state rather than Idle, so a follow that was pending when GridMoved moved
  // the store is still due afterwards.
  ~InState() { state_ = before_; }
  InState(const InState&) = delete;
  InState& operator=(const InState&) = delete;

 private:
  CursorLink::State& state_;
  CursorLink::State before_;
};

}  // namespace

void CursorLink::StoreMoved() {
  if (state_ != State::Idle) return;  // an echo, or a follow already due
  state_ = State::FollowPending;
  QMetaObject::invokeMethod(&grid_, [this] { Sync(); }, Qt::QueuedConnection);
}

void CursorLink::Sync() {
  // A second queued call, or one arriving after an explicit Sync, finds Idle and does nothing.
  if (state_ != State::FollowPending) return;
  state_ = State::Idle;
  FollowStore();
}

void CursorLink::GridMoved(const QModelIndex& current) {
  RecordTableModel* model = grid_.Model();
  RecordStore* s = grid_.Store();
  const int recno = model->RecordOfRow(current.row());
  // No record for the row (0), or a store already on it, leaves the store alone; while following
  // the store, this move is the grid's echo.
  if ((state_ == State::Idle || state_ == State::FollowPending) && s && recno != 0 && s->RecNo() != recno) {
    InState moving(state_, State::MovingStore);
    s->GoTo(recno);
  }
  cursorId_ = s ? s->RecordId(recno) : 0;
  grid_.CellSelect(current.column());
}

void CursorLink::FollowStore() {
  RecordTableModel* model = grid_.Model();
  RecordStore* s = grid_.Store();
  // -1 when there is no store or the record has no row; the cursor and selection are then cleared.
  const int row = s ? model->RowOfRecord(s->RecNo()) : -1;
  const QModelIndex cur = grid_.currentIndex();
  InState following(state_, State::FollowingStore);
  if (row < 0) {
    if (cur.isValid()) grid_.setCurrentIndex(QModelIndex());
    grid_.clearSelection();
    cursorId_ = 0;
  } else if (!cur.isValid() || cur.row() != row) {
    // Keeps the cursor's column when the cursor may stand there, else takes the first selectable
    // one; with none the cursor stays where it is.
    const int col = cur.isValid() && model->Selectable(cur.column()) ? cur.column() : grid_.FirstSelectableColumn();
    if (col >= 0) {
      grid_.setCurrentIndex(model->index(row, col));
      grid_.scrollTo(grid_.currentIndex());
    }
  } else {
    if (!grid_.selectionModel()->isRowSelected(row, QModelIndex()))
      grid_.selectionModel()->select(cur, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (s->CurrentId() != cursorId_) {  // same row, another record
      cursorId_ = s->CurrentId();
      grid_.CellSelect(cur.column());
    }
  }
}

}  // namespace kx
