#pragma once
#include <string>

// Only passed through to the installed presenter: the core never looks
// inside, so it builds and links without Qt.
class QWidget;

namespace kx {

// How the error handling reaches the operator. The window layer installs
// one; without it (headless use) questions are answered No and every text
// goes to standard error. Calls may come from any thread.
class ErrorPresenter {
 public:
  virtual ~ErrorPresenter() = default;
  // A Yes/No question; true for Yes.
  virtual bool Ask(const std::string& caption, const std::string& text) = 0;
  // A modal error box (stop icon, OK).
  virtual void ShowError(QWidget* owner, const std::string& caption, const std::string& text) = 0;
  // A modal information box (OK).
  virtual void ShowInfo(QWidget* owner, const std::string& caption, const std::string& text) = 0;
  virtual void CopyToClipboard(const std::string& text) = 0;
  // The error report: `report` goes to the clipboard, `boxText` (the report
  // and the JPEG question) into a Yes/No box; Yes saves a screen snapshot.
  virtual void ShowReport(const std::string& report, const std::string& boxText) = 0;
};

// The presenter for use without a display: standard error, No to questions.
ErrorPresenter& HeadlessPresenter();

// Installs `presenter` (nullptr: back to the headless one); it must outlive
// its use. Returns the one in force.
ErrorPresenter& ErrorPresenterSet(ErrorPresenter* presenter);
ErrorPresenter& ErrorPresenterGet();

// A modal error box with caption "Error"; the owner may be null.
void BoxError(QWidget* owner, const std::string& text);
void BoxError(const std::string& text);
void BoxInfo(QWidget* owner, const std::string& caption, const std::string& text);

}  // namespace kx
