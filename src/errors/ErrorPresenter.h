#pragma once
#include <string>

#include "Messages.h"

namespace kx {

// What the error report needs beyond the operator's boxes (base/Messages.h):
// the clipboard and the report box with its snapshot offer. The window
// layer installs one; without it (headless use) the report goes to standard
// error. Calls may come from any thread.
class ErrorPresenter {
 public:
  virtual ~ErrorPresenter() = default;
  virtual void CopyToClipboard(const std::string& text) = 0;
  // The error report: `report` goes to the clipboard, `boxText` (the report
  // and the JPEG question) into a Yes/No box; Yes saves a screen snapshot.
  virtual void ShowReport(const std::string& report, const std::string& boxText) = 0;
};

// The presenter for use without a display: the report to standard error.
ErrorPresenter& HeadlessPresenter();

// Installs `presenter` (nullptr: back to the headless one); it must outlive
// its use. Returns the one in force.
ErrorPresenter& ErrorPresenterSet(ErrorPresenter* presenter);
ErrorPresenter& ErrorPresenterGet();

// The modal error box (caption "Error") and information box; the owner may
// be null.
void BoxError(Window* owner, const std::string& text);
void BoxError(const std::string& text);
void BoxInfo(Window* owner, const std::string& caption, const std::string& text);

}  // namespace kx
