#pragma once
#include "ErrorPresenter.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kx {

// A diagnostic trace, "VOLog.txt" in the log folder (LogDir()), written
// only after LogStart. Each line ends in CR LF; new lines go at the end of
// what the file already holds.

// Opens the event log; on failure shows "Error Create / Open file
// VOLog.txt !" and keeps the log that was open. True when open.
bool LogStart(Window* owner = nullptr);
// Closes the event log (the program itself leaves it open to the end).
void LogStop();

// One line: the time hh:mm:ss, a blank and the name of the window message.
void LogEvent(uint32_t message);
// The text and CR LF.
void LogRemark(std::string_view text);
bool LogWriteLine(std::string_view text);
// The time line and the programmer-information block of the caller.
void LogCallStack();

// The name LogEvent writes: "WM_MOVE", "WM_USER + 1", "... 1125".
std::string MessageName(uint32_t message);

}  // namespace kx
