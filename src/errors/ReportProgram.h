#pragma once
#include "CallStack.h"
#include "ErrorRecord.h"
#include "ReportValues.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// The error report shown by a fresh process of the same program: after a
// fatal signal nothing may be drawn in the failing one, and a program that
// ends normally hands its clipboard over to the desktop, so the copied
// report can still be pasted. The failing process passes what the report
// shows on the new process's standard input and waits for its end.

// The argument that starts a program in its report-only mode.
inline constexpr const char* kErrorReportArgument = "--error-report";

// Lets the error handling start this program (/proc/self/exe) in its
// report-only mode. Only programs whose main honours the argument may call
// it, once a display is known to be there.
void ErrorReportProgramEnable(bool on = true);
bool ErrorReportProgramEnabled();

// What the report box shows, as passed to the report process.
struct ReportHandOff {
  std::optional<ErrorRecord> record;
  std::string message;
  std::vector<StackFrame> frames;
  uint16_t language = 1;
  std::string remark;
  std::string logFile;  // where the record was written; empty when it could not be
};

// Starts the report process with the hand-off and waits until it ends;
// false when it could not be started or did not end normally (the caller
// then shows the report itself, if it can). `logFile` may be null. Safe in
// a signal handler: memfd, fork and exec only, nothing allocated.
bool RunReportProgram(const ReportValues& values, const ErrorRecord* error, std::string_view message,
                      const StackFrame* frames, size_t frameCount, const char* logFile);

// Writes what RunReportProgram passes on (safe in a signal handler).
void WriteReportHandOff(int fd, const ReportValues& values, const ErrorRecord* error, std::string_view message,
                        const StackFrame* frames, size_t frameCount, const char* logFile);
// Reads a hand-off; nullopt when the text is not one.
std::optional<ReportHandOff> ParseReportHandOff(std::string_view text);

}  // namespace kx
