#pragma once
#include <string>

namespace kx {

class Window;

enum class BoxIcon { Error, Information, Question, Stop };

// Modal message boxes; `owner` may be null. Texts are shown as given, line
// breaks ("\r\n") included.
void ErrorBox(Window* owner, const std::string& text);
void InfoBox(Window* owner, const std::string& caption, const std::string& text);
// Beeps, shows Yes and No with "No" as the default button; true for Yes.
bool YesNoBox(Window* owner, const std::string& title, const std::string& text,
              BoxIcon icon = BoxIcon::Question);
// The name the operator chose, "" when cancelled. An existing file is not
// questioned: the caller decides what to do with it.
std::string SaveFileDialog(Window* owner, const std::string& proposedName, const std::string& caption);

}  // namespace kx
