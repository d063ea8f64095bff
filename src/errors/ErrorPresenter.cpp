#include "ErrorPresenter.h"

#include "SafeWriter.h"

#include <atomic>
#include <unistd.h>

namespace kx {
namespace {

void ToStderr(const std::string& caption, const std::string& text) {
  std::string out = caption.empty() ? text + "\n" : caption + ": " + text + "\n";
  WriteAll(STDERR_FILENO, out.data(), out.size());
}

class Headless final : public ErrorPresenter {
 public:
  bool Ask(const std::string& caption, const std::string& text) override {
    ToStderr(caption, text + "\n(no display to ask: No)");
    return false;
  }
  void ShowError(QWidget*, const std::string& caption, const std::string& text) override {
    ToStderr(caption, text);
  }
  void ShowInfo(QWidget*, const std::string& caption, const std::string& text) override {
    ToStderr(caption, text);
  }
  void CopyToClipboard(const std::string&) override {}
  void ShowReport(const std::string& report, const std::string&) override { ToStderr({}, report); }
};

std::atomic<ErrorPresenter*> gPresenter{nullptr};

}  // namespace

ErrorPresenter& HeadlessPresenter() {
  static Headless headless;
  return headless;
}

ErrorPresenter& ErrorPresenterSet(ErrorPresenter* presenter) {
  gPresenter = presenter;
  return ErrorPresenterGet();
}

ErrorPresenter& ErrorPresenterGet() {
  ErrorPresenter* p = gPresenter;
  return p ? *p : HeadlessPresenter();
}

void BoxError(QWidget* owner, const std::string& text) { ErrorPresenterGet().ShowError(owner, "Error", text); }
void BoxError(const std::string& text) { BoxError(nullptr, text); }
void BoxInfo(QWidget* owner, const std::string& caption, const std::string& text) {
  ErrorPresenterGet().ShowInfo(owner, caption, text);
}

}  // namespace kx
