#pragma once
#include <memory>

#include "CustomControl.h"
#include "DialogWindow.h"
#include "FilterList.h"
#include "PushButton.h"
#include "bBrowserFilter.h"

namespace kx {

// The modal dialog that edits the reject list. It works on a copy in its
// grid; every way of closing it saves the list to the settings and puts it
// into the owner's list, which the capture control reads for the next line.
class WinFilterRead : public DialogWindow {
 public:
  WinFilterRead(Window* owner, FilterList& aFilterRead);
  ~WinFilterRead() override;

  void PostInit() override;
  void Close() override;
  void ButtonTutup();

  bBrowserFilter& Browser() const { return *oDCbBrowserFilter; }
  PushButton& CloseButton() const { return *oCCButtonTutup; }

 private:
  FilterList& aFilterRead_;
  std::unique_ptr<PushButton> oCCButtonTutup;
  std::unique_ptr<CustomControl> oDCCustomFilter;
  bBrowserFilter* oDCbBrowserFilter;  // owned by its area
};

}  // namespace kx
