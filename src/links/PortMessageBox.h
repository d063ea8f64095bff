#pragma once
#include <functional>
#include <string>

namespace kx {

// The few message boxes the port family shows itself (a parallel port that
// will not open, a serial watch that cannot be armed). The user interface
// installs a box; without one the text goes to standard error. Always called
// on the thread that called the port operation. An empty caption means the
// toolkit's default caption of an error box.
using PortMessageBoxFn = std::function<void(const std::string& text, const std::string& caption)>;

void SetPortMessageBox(PortMessageBoxFn box);  // an empty function restores the default
void ShowPortMessageBox(const std::string& text, const std::string& caption = {});

}  // namespace kx
