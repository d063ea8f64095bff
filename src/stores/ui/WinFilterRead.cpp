/*
 * Builds the reject-list dialog from a close button and an area that hosts the filter grid.
 * PostInit fills the grid's store from the owner's list, and Close commits any open cell edit and
 * then writes the grid's rows back into that list, which is held by reference.
 */
#include "WinFilterRead.h"

namespace kx {

WinFilterRead::WinFilterRead(Window* owner, FilterList& aFilterRead)
    : DialogWindow(owner, Size{165, 194}),
      aFilterRead_(aFilterRead),
      oCCButtonTutup(std::make_unique<PushButton>(*this, 100, Rect{2, 174, 160, 18}, "Close")),
      oDCCustomFilter(std::make_unique<CustomControl>(*this, 101, Rect{2, 4, 160, 168})),
      oDCbBrowserFilter(new bBrowserFilter(this)) {
  SetCaption("Filter Read");
  // Hosting parents the grid to the area, which from here on owns the raw pointer.
  oDCCustomFilter->Host(oDCbBrowserFilter);
  oCCButtonTutup->OnClick([this] { ButtonTutup(); });
}

WinFilterRead::~WinFilterRead() = default;

void WinFilterRead::PostInit() {
  FillFilterRows(oDCbBrowserFilter->DataServer(), aFilterRead_);
  oDCbBrowserFilter->DataServer().GoTop();
}

void WinFilterRead::ButtonTutup() { EndDialog(); }

void WinFilterRead::Close() {
  // A cell still being edited belongs to the list.
  oDCbBrowserFilter->FinishEdit();
  aFilterRead_ = SaveFilterRead(oDCbBrowserFilter->DataServer());
  DialogWindow::Close();
}

}  // namespace kx
