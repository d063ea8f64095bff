#include "bBrowserRead.h"

#include <QFont>


namespace kx {

const char bBrowserRead::kRuler[] =
    ".........1.........2.........3.........4.........5.........6"
    ".........7.........8.........9.........0.........1.........2";

bBrowserRead::bBrowserRead(basRead& store, QWidget* parent) : _bBrowser(parent), store_(store) {
  // Fixed pitch, so the ruler lines up with the characters of the lines.
  QFont font(QStringLiteral("Courier New"), 8);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  SetDataFont(font);
  SetCaptionAlignment(Qt::AlignCenter);
  SetCaptionHeight(25);
  SetRowHeight(23);
  SetReadOnly(true);
  // Tab and Shift+Tab (and Up on the first row) leave the grid, as in a dialog.
  setTabKeyNavigation(false);

  SetKeyCommand(13, [this] { return BrowserGoNextCell(); });
  SetKeyCommand(40, [this] { return BrowserCekNextRecord(); });
  SetKeyCommand(38, [this] { return BrowserCekPrevRecord(); });

  SetStore(&store_);
  AddColumn("BACA", QString::fromLatin1(kRuler));
  SetInactiveSelectionColors(QColor(0, 0, 0), QColor(192, 192, 192));
  AddRowNumberColumn();
  const int baca = ColumnOfField("BACA");
  SetColumnWidth(baca, 900);
  SetColumnAlignment(baca, Qt::AlignLeft);

  EnableSortMaker();
  RecalculateLayout();
  Refresh();
}

int bBrowserRead::BrowserCekNextRecord() {
  // The cursor stays on the last line; no line is ever added here.
  return OnLastRow() ? 0 : 1;
}

int bBrowserRead::BrowserCekPrevRecord() {
  if (!OnFirstRow()) return 1;
  FocusPreviousControl();
  return 0;
}

int bBrowserRead::BrowserGoNextCell() {
  GoNextCell();
  return 0;
}

void bBrowserRead::CellClick(int column) {
  _bBrowser::CellClick(column);
  ShowErrorInfo();
}

void bBrowserRead::CellSelect(int column) {
  _bBrowser::CellSelect(column);
  ShowErrorInfo();
}

void bBrowserRead::ShowErrorInfo() {
  if (isVisible() && showErrorInfo_) showErrorInfo_();
}

}  // namespace kx
