#pragma once
#include <QHeaderView>
#include <functional>

namespace kx {

// A caption row whose captions can carry a sort mark: a small triangle in a
// 13-pixel cell, at the left of a numeric column (its text moved to x = 20)
// or at the right end of any other.
class SortHeader : public QHeaderView {
  Q_OBJECT
 public:
  struct Caption {
    bool twoPart = false;  // draw the mark cell at all
    bool markLeft = false;
    int mark = 0;          // 0 none, 1 ascending, -1 descending
  };
  using CaptionSource = std::function<Caption(int section)>;

  SortHeader(CaptionSource source, QWidget* parent);

  // Where the mark of a caption `width` pixels wide sits, and its text
  // while a mark is shown (without one the text has the whole caption).
  static QRect MarkRect(const QRect& section, bool markLeft);
  static QRect TextRect(const QRect& section, bool markLeft);
  // The room a shown mark takes from the caption's text.
  static int MarkRoom(bool markLeft);

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  CaptionSource source_;
};

}  // namespace kx
