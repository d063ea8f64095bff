#pragma once
#include "CallStack.h"
#include "ErrorRecord.h"
#include "UniqueFd.h"
#include "ReportValues.h"
#include "SafeWriter.h"

#include <string_view>

namespace kx {

// Frames in a log record, at most.
inline constexpr size_t kLogFrames = 9;

// Opens the error log for appending, creating it when missing; a file that
// is not empty first receives three empty lines, which separate the
// records. -1 on failure. Safe in a signal handler.
int OpenErrorLog(const char* path);
// The same for ErrorLogPath().
UniqueFd MyErrorLog();

// Writes one log record, each line ending in CR LF. `frames` run outward
// from the code that failed; the list stops at the first frame without a
// line number. Safe in a signal handler.
void WriteLogRecord(SafeWriter& out, const ReportValues& values, const ErrorRecord* error,
                    std::string_view message, const StackFrame* frames, size_t frameCount, int64_t utcSeconds);

}  // namespace kx
