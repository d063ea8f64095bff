#pragma once
#include "ErrorRecord.h"

#include <exception>
#include <string>

namespace kx {

// Exit status of a program ended by an error report or an operator's No.
// A fatal signal ends it with 128 + the signal number.
inline constexpr int kErrorExitStatus = 70;

// Writes the log record, shows the report and ends the program. `level`
// skips that many frames of the caller's stack (the error handling's own
// frames are always left out).
[[noreturn]] void MyErrorHandlerEx(const ErrorRecord* error, const std::string& message, int level = 0);
// The retry question of a file error the operator may mend (a file that
// cannot be opened or written, a write-protected medium): true for Yes.
// Other records get no question: false.
bool AskRetry(const ErrorRecord& e);
// The program's own stop on an impossible condition.
[[noreturn]] void SystemError(const std::string& message, int level = 0);
// Builds and shows the report box (standard error without a display);
// `logFile` names where the record was written, for the box to say.
bool ErrorWindow(const ErrorRecord* error, const std::string& message, int level = 0,
                 const std::string& logFile = {});

// For an exception that left an event handler or the event loop, e.g. from
// a QApplication::notify override or a catch around exec():
//   catch (...) { kx::ReportException(std::current_exception(), "event loop"); }
[[noreturn]] void ReportException(std::exception_ptr exception, const std::string& where);

// Ends the program after a report: flushes standard output and runs the
// at_quick_exit handlers, but no static destructors (other threads may
// still be using those objects).
[[noreturn]] void EndProgram(int status = kErrorExitStatus);

// Routes std::terminate and the fatal signals (segmentation fault, abort,
// bus error, illegal instruction, floating-point trap) into the handler and
// gives this thread an alternate signal stack, so a stack overflow is
// reported too. Call early in main, and again (or ErrorValuesRefresh) once
// the application's name and release are set.
void InstallErrorHandlers();
// An alternate signal stack for the calling thread (link threads call it
// first thing, so their stack overflows are reported too).
void ErrorHandlersThreadInit();
// Prepares anew what a fatal-signal report writes (name, release, remark).
void ErrorValuesRefresh();

}  // namespace kx
