/*
 * Routes operator messages through one process-wide Messages pointer. MessagesSet swaps it
 * atomically and returns the previous one; MessagesGet falls back to a function-local Headless
 * instance when none is installed. The short forms forward to whichever is in force. Headless
 * writes each text, preceded by its caption, to standard error, answers every question No and
 * cancels every save.
 */
#include "Messages.h"

#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace kx {
namespace {

void ToStderr(const std::string& caption, const std::string& text) {
  const std::string out = caption.empty() ? text + "\n" : caption + ": " + text + "\n";
  // Loops over partial writes; EINTR retries, while another failure or a zero-byte write drops the
  // rest of the text.
  for (size_t done = 0; done < out.size();) {
    const ssize_t n = ::write(STDERR_FILENO, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

class Headless final : public Messages {
 public:
  void Error(Window*, const std::string& caption, const std::string& text) override { ToStderr(caption, text); }
  void Info(Window*, const std::string& caption, const std::string& text) override { ToStderr(caption, text); }
  bool YesNo(Window*, const std::string& title, const std::string& text, BoxIcon) override {
    ToStderr(title, text + "\n(no display to ask: No)");
    return false;
  }
  std::string SaveFile(Window*, const std::string&, const std::string&) override { return {}; }
};

std::atomic<Messages*> gMessages{nullptr};

}  // namespace

Messages& HeadlessMessages() {
  // Built on first use and initialised once even if first calls race.
  static Headless headless;
  return headless;
}

Messages* MessagesSet(Messages* messages) { return gMessages.exchange(messages); }

Messages& MessagesGet() {
  // One load of the atomic, so the test and the use see the same pointer even while MessagesSet
  // runs.
  Messages* m = gMessages;
  return m ? *m : HeadlessMessages();
}

void ErrorBox(Window* owner, const std::string& text) { MessagesGet().Error(owner, "Error", text); }
void InfoBox(Window* owner, const std::string& caption, const std::string& text) {
  MessagesGet().Info(owner, caption, text);
}
bool YesNoBox(Window* owner, const std::string& title, const std::string& text, BoxIcon icon) {
  return MessagesGet().YesNo(owner, title, text, icon);
}
std::string SaveFileDialog(Window* owner, const std::string& proposedName, const std::string& caption) {
  return MessagesGet().SaveFile(owner, proposedName, caption);
}

}  // namespace kx
