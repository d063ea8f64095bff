// A report shown by a fresh process of the program needs the window, which
// Windows does not have yet: the report goes to standard error and the log.
#include "ReportProgram.h"

namespace kx {

void ErrorReportProgramEnable(bool) {}
bool ErrorReportProgramEnabled() { return false; }

bool RunReportProgram(const ReportValues&, const ErrorRecord*, std::string_view, const StackFrame*, size_t,
                      const char*) {
  return false;
}

void WriteReportHandOff(int, const ReportValues&, const ErrorRecord*, std::string_view, const StackFrame*, size_t,
                        const char*) {}

std::optional<ReportHandOff> ParseReportHandOff(std::string_view) { return std::nullopt; }

}  // namespace kx
