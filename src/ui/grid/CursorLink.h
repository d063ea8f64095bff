#pragma once
#include <QModelIndex>
#include <cstdint>

namespace kx {

class _bBrowser;

// The two-way link between a grid's cursor and its store's current record.
// A move of the grid's cursor reaches the store at once. The grid follows a
// move of the store's record when control returns to the event loop (once,
// however many moves came meanwhile), or at once on Sync: that keeps a loop
// of 100,000 appends or an upload pass from scrolling the view each time.
// While one side follows the other, the echo of that move is not sent back.
class CursorLink {
 public:
  enum class State {
    Idle,            // cursor and record agree, or nothing is under way
    FollowPending,   // the record moved; the cursor follows at the next turn of the event loop
    FollowingStore,  // the cursor is being put on the record
    MovingStore,     // the record is being moved to the cursor's row
  };

  explicit CursorLink(_bBrowser& grid) : grid_(grid) {}
  CursorLink(const CursorLink&) = delete;
  CursorLink& operator=(const CursorLink&) = delete;

  State Current() const { return state_; }

  // The store's record moved, or the store was reset.
  void StoreMoved();
  // Follows a pending move of the store's record now.
  void Sync();
  // The grid's cursor moved to `current` (a valid index).
  void GridMoved(const QModelIndex& current);

 private:
  void FollowStore();

  _bBrowser& grid_;
  State state_ = State::Idle;
  uint64_t cursorId_ = 0;  // the record the cursor was last put on
};

}  // namespace kx
