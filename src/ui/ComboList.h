#pragma once
#include <vector>

#include "Control.h"

namespace kx {

// A drop-down list of (display text, value) items in the order added. It
// accepts no typed text; its value is that of the selected item, none when
// nothing is selected.
class ComboList : public Control {
 public:
  // `templateRect`'s height is that of the open list.
  ComboList(Window& owner, int id, const Rect& templateRect);

  void AddItem(const std::string& text, const ControlValue& value);
  void AddItem(const std::string& textAndValue) { AddItem(textAndValue, ControlValue(textAndValue)); }
  void Clear();
  int ItemCount() const;
  std::string ItemText(int index) const;
  ControlValue ItemValue(int index) const;

  // -1 when nothing is selected.
  int SelectedIndex() const;
  // -1 selects nothing.
  void SelectIndex(int index);

  // The display text of the selected item, empty when none.
  std::string Text() const override;
  // Selects the item with that display text; none and false when no item has it.
  bool SetText(const std::string& text) override;
  ControlValue Value() const override;
  // Selects the first item with that value; none and false when no item has it.
  bool SetValue(const ControlValue& value) override;
  bool SelectValue(const ControlValue& value) { return SetValue(value); }

 private:
  std::vector<ControlValue> values_;
};

}  // namespace kx
