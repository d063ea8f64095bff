#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace kx {

// One frame of the call stack: source file name (without folders), function
// and line; line 0 when the frame has no debug information.
struct StackFrame {
  uintptr_t pc = 0;
  int line = 0;
  char module[64] = {};
  char function[192] = {};
};

// Loads the debug information of the program and the libraries loaded so
// far, so that later walks (also one from a signal handler) only read.
void CallStackPrepare();

// Fills `out` with up to `max` frames of the calling thread and returns how
// many. The frames of the error handling itself and of the run-time
// library's exception machinery are left out, so the walk starts at the
// code that raised the error; `level` skips that many further frames.
// With `startPc` (the interrupted instruction of a signal) the walk starts
// at that frame. Allocates nothing: safe in a signal handler once prepared.
size_t CallFrames(int level, StackFrame* out, size_t max, uintptr_t startPc = 0);

// The programmer-information block: a header, one "Line: 00042   Func"
// line for each of up to 15 frames with a line number, and Ret_Build.
std::string CallStackEx(int level = 0);
// CallStackEx, and the text is also copied to the clipboard.
std::string CallStack(int level = 0);

}  // namespace kx
