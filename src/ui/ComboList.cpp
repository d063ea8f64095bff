/*
 * Drives a non-editable QComboBox and keeps each item's ControlValue in values_, in step with the
 * combo's items by index; AddItem and Clear change both together. Selecting by index, text or
 * value all goes through SelectIndex, which turns any out-of-range index into -1, meaning no
 * selection.
 */
#include "ComboList.h"

#include <QComboBox>

#include "QtBridge.h"
#include "Window.h"

namespace kx {

namespace {
// Closed height of a drop-down list, as the system's dialogs draw it.
constexpr int kClosedHeightDu = 12;

QComboBox* Combo(QWidget* w) { return static_cast<QComboBox*>(w); }
}  // namespace

ComboList::ComboList(Window& owner, int id, const Rect& templateRect)
    : Control(owner, id, Rect{templateRect.x, templateRect.y, templateRect.width, kClosedHeightDu},
              new QComboBox) {
  QComboBox* combo = Combo(Widget());
  combo->setEditable(false);
  combo->setInsertPolicy(QComboBox::NoInsert);
  // The open list is the template height less the closed height. For example, 80 du gives 68 du,
  // which is 136 px when baseY is 16; with a 13 px font, rows are 15 px, so 9 items are visible.
  const int listPx = owner.Units().ToPixelsY(templateRect.height - kClosedHeightDu);
  const int rowPx = std::max(1, combo->fontMetrics().height() + 2);
  combo->setMaxVisibleItems(std::max(1, listPx / rowPx));
}

void ComboList::AddItem(const std::string& text, const ControlValue& value) {
  QComboBox* combo = Combo(Widget());
  const int before = combo->currentIndex();
  values_.push_back(value);
  combo->addItem(ToQt(text));
  // Qt selects the first item added to an empty list; the system does not.
  if (before == -1) combo->setCurrentIndex(-1);
}

void ComboList::Clear() {
  values_.clear();
  Combo(Widget())->clear();
}

int ComboList::ItemCount() const { return Combo(Widget())->count(); }

std::string ComboList::ItemText(int index) const { return FromQt(Combo(Widget())->itemText(index)); }

ControlValue ComboList::ItemValue(int index) const {
  // A -1 or out-of-range index gives none, so Value() with nothing selected is none.
  if (index < 0 || index >= static_cast<int>(values_.size())) return {};
  return values_[static_cast<size_t>(index)];
}

int ComboList::SelectedIndex() const { return Combo(Widget())->currentIndex(); }

void ComboList::SelectIndex(int index) {
  Combo(Widget())->setCurrentIndex(index >= 0 && index < ItemCount() ? index : -1);
}

std::string ComboList::Text() const { return FromQt(Combo(Widget())->currentText()); }

bool ComboList::SetText(const std::string& text) {
  // Exact, case-sensitive match; the first item with the text wins. When none matches, the -1
  // clears the selection.
  const int index = Combo(Widget())->findText(ToQt(text), Qt::MatchExactly);
  SelectIndex(index);
  return index >= 0;
}

ControlValue ComboList::Value() const { return ItemValue(SelectedIndex()); }

bool ComboList::SetValue(const ControlValue& value) {
  for (size_t i = 0; i < values_.size(); ++i) {
    // The first equal value wins among duplicates, and a number never equals its text form.
    if (values_[i] == value) {
      SelectIndex(static_cast<int>(i));
      return true;
    }
  }
  SelectIndex(-1);
  return false;
}

}  // namespace kx
