/*
 * Draws a caption marked twoPart as a plain header section, a label and an optional sort triangle,
 * and leaves other captions to QHeaderView. The static rectangle helpers use the same constants
 * that the grid's width fitting reads through MarkRoom, so the room measured for a mark matches
 * the room painted.
 */
#include "SortHeader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QStyleOptionHeader>

namespace kx {

namespace {
// A mark cell is 13 pixels wide; a left mark starts 2 pixels in, and its caption text starts 20
// pixels in.
constexpr int kMarkWidth = 13;
constexpr int kMarkLeftX = 2;
constexpr int kTextAfterLeftMark = 20;
}  // namespace

SortHeader::SortHeader(CaptionSource source, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), source_(std::move(source)) {}

QRect SortHeader::MarkRect(const QRect& s, bool markLeft) {
  // E.g. a section from x 100 to 179: a left mark spans 102 to 114, a right one 167 to 179.
  int x = markLeft ? s.left() + kMarkLeftX : s.right() + 1 - kMarkWidth;
  return QRect(x, s.top(), kMarkWidth, s.height());
}

int SortHeader::MarkRoom(bool markLeft) { return markLeft ? kTextAfterLeftMark : kMarkWidth; }

QRect SortHeader::TextRect(const QRect& s, bool markLeft) {
  return markLeft ? s.adjusted(kTextAfterLeftMark, 0, 0, 0) : s.adjusted(0, 0, -kMarkWidth, 0);
}

void SortHeader::mouseDoubleClickEvent(QMouseEvent* event) {
  // A quick second click on a caption is a click like the first: taken as
  // a press, its release sorts again instead of being lost as a double click.
  if (sectionsClickable() && event->button() == Qt::LeftButton) {
    mousePressEvent(event);
    return;
  }
  QHeaderView::mouseDoubleClickEvent(event);
}

void SortHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  Caption caption = source_ ? source_(logicalIndex) : Caption();
  if (!caption.twoPart || !rect.isValid()) {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    return;
  }
  QStyleOptionHeader opt;
  initStyleOption(&opt);
  initStyleOptionForIndex(&opt, logicalIndex);
  opt.rect = rect;
  // The style's own sort indicator is turned off, so only the drawn triangle shows.
  opt.sortIndicator = QStyleOptionHeader::None;
  painter->save();
  style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
  QStyleOptionHeader label = opt;
  // Without a mark the label keeps the whole section.
  if (caption.mark != 0) label.rect = TextRect(rect, caption.markLeft);
  style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
  if (caption.mark != 0) {
    QRect cell = MarkRect(rect, caption.markLeft);
    int half = 4, cx = cell.center().x(), cy = cell.center().y();
    QPolygon triangle;
    // A positive mark points up, a negative one down; e.g. a centre at (50,10) gives the up
    // triangle (46,12), (54,12), (50,6).
    if (caption.mark > 0)
      triangle << QPoint(cx - half, cy + half / 2) << QPoint(cx + half, cy + half / 2) << QPoint(cx, cy - half / 2 - 2);
    else
      triangle << QPoint(cx - half, cy - half / 2) << QPoint(cx + half, cy - half / 2) << QPoint(cx, cy + half / 2 + 2);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(opt.palette.color(QPalette::ButtonText));
    painter->drawPolygon(triangle);
  }
  painter->restore();
}

}  // namespace kx
