#pragma once
#include <string>

namespace kx {

// The text that follows the program path on the command line. The system
// hands over separate arguments, not one line: they are joined by blanks.
std::string CommandTail(int argc, char** argv);

// True when the tail, after its leading blanks and in any letter case, is
// exactly "/START": start-up then presses Start as the operator would.
bool StartSwitchGiven(const std::string& tail);

}  // namespace kx
