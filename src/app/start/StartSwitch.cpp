/*
 * Joins the command-line arguments into one blank-separated tail and tests whether that tail is
 * the start switch; for example, the arguments "a" and "b" give "a b".
 */
#include "StartSwitch.h"

#include <cctype>

namespace kx {

std::string CommandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

bool StartSwitchGiven(const std::string& tail) {
  const size_t start = tail.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  // Only leading blanks are dropped, so "/start " with a trailing blank, or "/START x", does not
  // match.
  std::string word = tail.substr(start);
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word == "/START";
}

}  // namespace kx
