/*
 * Keeps the presenter in force in an atomic pointer. When none is installed, it falls back to a
 * headless presenter, which prints reports to standard error and discards clipboard text. The Box
 * functions forward to the message boxes.
 */
#include "ErrorPresenter.h"

#include "SafeWriter.h"

#include <atomic>
#include <unistd.h>

namespace kx {
namespace {

class Headless final : public ErrorPresenter {
 public:
  void CopyToClipboard(const std::string&) override {}
  void ShowReport(const std::string& report, const std::string&) override {
    // A newline is added to end the report, and the box text is ignored, since there is no box to
    // show.
    const std::string out = report + "\n";
    WriteAll(STDERR_FILENO, out.data(), out.size());
  }
};

// Atomic so that any thread can read it without a lock; null selects the headless presenter.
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

void BoxError(Window* owner, const std::string& text) { ErrorBox(owner, text); }
void BoxError(const std::string& text) { ErrorBox(nullptr, text); }
void BoxInfo(Window* owner, const std::string& caption, const std::string& text) { InfoBox(owner, caption, text); }

}  // namespace kx
