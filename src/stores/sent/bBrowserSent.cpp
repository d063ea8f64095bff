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
  auto text = [english](const char* en, const char* id) { return QString::fromLatin1(english ? en : id); };
  AddColumn("TANGGAL", text("DATE", "TANGGAL"), 60, Qt::AlignCenter);
  AddColumn("JAM", text("TIME", "JAM"), 40);
  AddColumn("EXTENSION", text("EXT", "EXT"), 40);
  AddColumn("LINE", text("LINE", "LINE"), 40);
  AddColumn("NO_TELP", text("PHONE", "NOMOR"), 100);
  AddColumn("KETERANGAN", text("DESCRIPTION", "KETERANGAN"), 300);
  AddColumn("DURASI", text("DURATION", "DURASI"), 60, Qt::AlignCenter);
  AddColumn("BIAYA", text("COST", "COST"), 70, Qt::AlignRight, "999,999,999.99");
  AddColumn("ID", text("ID", "ID"), 60);

  SetInactiveSelectionColors(QColor(0, 0, 0), QColor(192, 192, 192));
  AddRowNumberColumn();
  EnableSortMaker();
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
