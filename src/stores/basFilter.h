#pragma once
#include "RecordStore.h"

namespace kx {

// The editing table of the reject-list dialog: one FILTER field, at most
// 100 rows (a further Append is refused).
class basFilter : public RecordStore {
 public:
  static constexpr int kMaxRows = 100;
  static constexpr int kWidth = 100;

  basFilter();
  bool Append() override;
};

}  // namespace kx
