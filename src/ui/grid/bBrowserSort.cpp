// Sorting by a click on a column's caption.
#include <QHeaderView>

#include "Process.h"
#include "RecordTableModel.h"
#include "bBrowser.h"

namespace kx {

namespace {
// Id of the menu item that restores the original order; since an item with the same id replaces
// the earlier one, calling EnableSortMaker again leaves a single such item.
constexpr int kReturnToOriginalItem = 8001;
}

void _bBrowser::EnableSortMaker() {
  lSortMaker = true;
  RecordStore* s = Store();
  // The order active when sorting is enabled becomes the original order, or 0 when there is no
  // store or the store has no orders; its key and direction are kept too, so
  // ReturnOriginalSortingEx can find or rebuild it after caption clicks have renumbered or
  // re-created orders.
  nOriginalOrder = (s && s->OrderCount() > 0) ? s->ActiveOrder() : 0;
  originalKey_ = s ? s->OrderKey(nOriginalOrder) : std::string();
  originalDescending_ = s && s->OrderDescending(nOriginalOrder);
  EnableCaptionClick(true);
  AddContextMenuItem(kReturnToOriginalItem,
                     LanguageGet() == 2 ? QStringLiteral("Return to Original Sorting")
                                        : QStringLiteral("Kembali ke Urutan Semula"),
                     [this] { ReturnOriginalSorting(); });
  // Only field columns get twoPart set and their mark cleared; the row-number column is left as it
  // is.
  for (int c = 0; c < ColumnCount(); ++c)
    if (IsFieldColumn(c)) {
      Model()->Column(c).twoPart = true;
      Model()->Column(c).mark.clear();
    }
  RedrawCaptions();
}

void _bBrowser::CaptionClick(int column) {
  // Does nothing before EnableSortMaker or on the row-number column.
  if (!lSortMaker || !IsFieldColumn(column)) return;
  RecordStore* s = Store();
  const std::string key = FieldKey(s->Field(Column(column).fieldIndex).name);
  int found = 0;
  // Orders are numbered from 1, and the first order on the column's key wins.
  for (int n = 1; n <= s->OrderCount() && found == 0; ++n)
    if (s->OrderKey(n) == key) found = n;
  bool descending = false;
  // A second click on the same caption flips the direction: an ascending order on the key is
  // cleared and made again descending, and a third click makes it ascending again.
  if (found != 0) {
    descending = !s->OrderDescending(found);
    s->OrderClear(found);
    // Clearing an order numbered below the original shifts the original down by one, e.g. original
    // 3 and cleared 2 give 2; when the original itself is cleared, ReturnOriginalSortingEx spots
    // the changed key or direction.
    if (found < nOriginalOrder) --nOriginalOrder;
  }
  s->OrderSetActive(s->OrderCreate(key, descending));
  ClearSortMarks();
  // Only the clicked column keeps a mark: "6" for descending, "5" for ascending.
  Model()->Column(column).mark = std::string(descending ? "6" : "5");
  RedrawCaptions();
}

void _bBrowser::ReturnOriginalSorting() {
  ClearSortMarks();
  ReturnOriginalSortingEx();
  RedrawCaptions();
}

void _bBrowser::ReturnOriginalSortingEx() {
  RecordStore* s = Store();
  if (!s) return;
  // A caption click may have re-created the original order with the other
  // direction; then it is made again as it was.
  if (nOriginalOrder != 0 &&
      (s->OrderKey(nOriginalOrder) != originalKey_ || s->OrderDescending(nOriginalOrder) != originalDescending_)) {
    // An existing order with the remembered key and direction is reused; a new one is made only
    // when none matches.
    int match = 0;
    for (int n = 1; n <= s->OrderCount() && match == 0; ++n)
      if (s->OrderKey(n) == originalKey_ && s->OrderDescending(n) == originalDescending_) match = n;
    nOriginalOrder = match != 0 ? match : s->OrderCreate(originalKey_, originalDescending_);
  }
  // With no original order this activates order 0, the same order ResetSort chooses, and the
  // cursor then goes to the first record of that order.
  s->OrderSetActive(nOriginalOrder);
  s->GoTop();
}

void _bBrowser::ResetSort() {
  if (!lSortMaker) return;
  if (RecordStore* s = Store()) s->OrderSetActive(0);
  ClearSortMarks();
  RedrawCaptions();
}

std::string _bBrowser::SortMark(int column) const {
  return column >= 0 && column < ColumnCount() ? Column(column).mark : std::string();
}

bool _bBrowser::SortMarkLeft(int column) const {
  // True only for a field column whose store field is numeric, so the row-number column's mark
  // never sits on the left.
  return IsFieldColumn(column) && Store()->Field(Column(column).fieldIndex).type == FieldType::Number;
}

void _bBrowser::ClearSortMarks() {
  for (int c = 0; c < ColumnCount(); ++c) Model()->Column(c).mark.clear();
}

void _bBrowser::RedrawCaptions() {
  Model()->NotifyHeaderChanged();
  // The header's viewport is repainted right away, so changed marks show without waiting for
  // another repaint.
  horizontalHeader()->viewport()->update();
}

}  // namespace kx
