/*
 * Sets up the read-only grid over a basSent store: fonts, heights, key handlers, one column per
 * shown field with a sample text for its width, the row-number column and sorting, then lays out
 * and draws once. The three handlers return 0 to keep the grid from moving and 1 to let it move.
 */
#include "bBrowserSent.h"

#include <QColor>
#include <QFont>

#include "Process.h"

namespace kx {

bBrowserSent::bBrowserSent(basSent& store, QWidget* parent) : _bBrowser(parent) {
  QFont caption("Tahoma", 8);
  caption.setBold(true);
  SetCaptionFont(caption);
  SetCaptionAlignment(Qt::AlignCenter);
  SetCaptionHeight(23);
  SetRowHeight(20);
  SetReadOnly(true);

  SetKeyCommand(13, [this] { return BrowserGoNextCell(); });
  SetKeyCommand(40, [this] { return BrowserCekNextRecord(); });
  SetKeyCommand(38, [this] { return BrowserCekPrevRecord(); });

  SetStore(&store);
  const bool english = LanguageGet() == 2;
  // Captions take the first text when english holds and the second otherwise, both read as
  // Latin-1.
  auto text = [english](const char* en, const char* id) { return QString::fromLatin1(english ? en : id); };
  // Each with a typical value as shown, so that it fits in the font in use.
  SetColumnSample(AddColumn("TANGGAL", text("DATE", "TANGGAL"), 60, Qt::AlignCenter), "31/12/2024");
  SetColumnSample(AddColumn("JAM", text("TIME", "JAM"), 40), "23:59");
  SetColumnSample(AddColumn("EXTENSION", text("EXT", "EXT"), 40), "2001");
  SetColumnSample(AddColumn("LINE", text("LINE", "LINE"), 40), "01");
  SetColumnSample(AddColumn("NO_TELP", text("PHONE", "NOMOR"), 100), "00862112345678");
  SetColumnSample(AddColumn("KETERANGAN", text("DESCRIPTION", "KETERANGAN"), 300), "Internasional");
  SetColumnSample(AddColumn("DURASI", text("DURATION", "DURASI"), 60, Qt::AlignCenter), "00:02'05\"");
  // The cost column also gets a display picture; its sample uses dot grouping and comma decimals.
  SetColumnSample(AddColumn("BIAYA", text("COST", "COST"), 70, Qt::AlignRight, "999,999,999.99"), "1.250.000,00");
  SetColumnSample(AddColumn("ID", text("ID", "ID"), 60), "1234567");

  SetInactiveSelectionColors(QColor(0, 0, 0), QColor(192, 192, 192));
  AddRowNumberColumn();
  EnableSortMaker();
  // Layout is computed only after every column, sample and the row-number column exist, so widths
  // cover them all.
  RecalculateLayout();
  Refresh();
}

int bBrowserSent::BrowserCekNextRecord() { return OnLastRow() ? 0 : 1; }

int bBrowserSent::BrowserCekPrevRecord() {
  if (!OnFirstRow()) return 1;
  FocusPreviousControl();
  return 0;
}

int bBrowserSent::BrowserGoNextCell() {
  GoNextCell();
  return 0;
}

}  // namespace kx
