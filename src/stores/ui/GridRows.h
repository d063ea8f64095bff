#pragma once
#include "RecordStore.h"

namespace kx {

// Where the store's current record stands among the rows the grid shows
// (the active order), so the key commands act on what the operator sees.
// An empty store counts as standing on its last row, not on its first.
inline bool OnLastRow(const RecordStore& store) {
  return store.RowOfRecord(store.RecNo()) == store.LastRec();
}
inline bool OnFirstRow(const RecordStore& store) { return store.LastRec() > 0 && store.RowOfRecord(store.RecNo()) == 1; }

}  // namespace kx
