#pragma once

namespace kx {

// What a view of a RecordStore hears. Rows are positions in the active order,
// from 1. "Before" calls come while the store still has its old shape, so a
// view can announce the change in its own terms; "After" calls follow it.
class RecordListener {
 public:
  virtual ~RecordListener() = default;

  virtual void BeforeInsert(int /*row*/) {}
  virtual void AfterInsert() {}
  virtual void BeforeRemove(int /*row*/) {}
  virtual void AfterRemove() {}
  // The record at row `from` will be at row `to` (counted after the move).
  virtual void BeforeMove(int /*from*/, int /*to*/) {}
  virtual void AfterMove() {}
  // Rows are reordered wholesale (another order made active).
  virtual void BeforeReset() {}
  virtual void AfterReset() {}
  virtual void RowChanged(int /*row*/) {}
  // The current record is now `recno` (0: none).
  virtual void CurrentMoved(int /*recno*/) {}
  // The store is being destroyed; the listener must not touch it again.
  virtual void StoreGone() {}
};

}  // namespace kx
