/*
 * Builds the programmer-information block from up to 15 stack frames, ending with Ret_Build.
 * CallStack also copies that text to the clipboard through the presenter in force.
 */
#include "CallStack.h"

#include "ErrorPresenter.h"
#include "Process.h"

namespace kx {
namespace {

constexpr size_t kProgrammerFrames = 15;

}  // namespace

std::string CallStackEx(int level) {
  StackFrame frames[kProgrammerFrames];
  size_t n = CallFrames(level, frames, kProgrammerFrames);
  const std::string rule(35, '_');
  std::string text = "\r\n\r\n" + rule + "\r\n\r\n PROGRAMMER INFORMATION :\r\n" + rule + "\r\n";
  for (size_t i = 0; i < n; ++i) {
    // Frames without debug information are skipped, not stopped at. The line is zero-padded to
    // five digits: 42 becomes "00042", and a six-digit line stays as it is.
    if (frames[i].line == 0) continue;
    std::string line = std::to_string(frames[i].line);
    if (line.size() < 5) line.insert(0, 5 - line.size(), '0');
    text += "\r\nLine: " + line + "   " + frames[i].function;
  }
  return text + "\r\n\r\n" + Ret_Build();
}

std::string CallStack(int level) {
  std::string text = CallStackEx(level);
  ErrorPresenterGet().CopyToClipboard(text);
  return text;
}

}  // namespace kx
