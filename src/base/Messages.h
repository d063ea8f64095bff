#pragma once
#include <string>

namespace kx {

// The toolkit's window (ui/Window.h); only passed through here.
class Window;

enum class BoxIcon { Error, Information, Question, Stop };

// How the program tells the operator something or asks: one interface for
// every folder. The window program installs the toolkit's implementation
// (ui/Boxes.h), the headless service leaves the one that writes to standard
// error, tests install a script (tests/support/BoxScript.h). Calls may come
// from any thread; `owner` may be null. Texts are shown as given, "\r\n"
// line breaks included.
class Messages {
 public:
  virtual ~Messages() = default;
  // A modal box with the stop icon and OK.
  virtual void Error(Window* owner, const std::string& caption, const std::string& text) = 0;
  // A modal box with the information icon and OK.
  virtual void Info(Window* owner, const std::string& caption, const std::string& text) = 0;
  // Beeps and asks with Yes and No, "No" being the default; true for Yes.
  virtual bool YesNo(Window* owner, const std::string& title, const std::string& text, BoxIcon icon) = 0;
  // The file name the operator chose, "" when cancelled. An existing file
  // is not questioned: the caller decides what to do with it.
  virtual std::string SaveFile(Window* owner, const std::string& proposedName, const std::string& caption) = 0;
};

// Without an operator: texts go to standard error, questions get their
// default answer (No), save questions are cancelled.
Messages& HeadlessMessages();

// Installs `messages` (null: back to the headless one); it must outlive its
// use. Returns the one that was in force before.
Messages* MessagesSet(Messages* messages);
Messages& MessagesGet();

// The short forms the program uses. The error box's caption is "Error".
void ErrorBox(Window* owner, const std::string& text);
void InfoBox(Window* owner, const std::string& caption, const std::string& text);
bool YesNoBox(Window* owner, const std::string& title, const std::string& text, BoxIcon icon = BoxIcon::Question);
std::string SaveFileDialog(Window* owner, const std::string& proposedName, const std::string& caption);

}  // namespace kx
