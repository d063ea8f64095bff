/*
 * Carries an error from detection to the end of the program. MyErrorHandler first handles the
 * cases the operator may retry or that need only a short box, and passes every other record to
 * MyErrorHandlerEx. MyErrorHandlerEx writes a log record, shows the report window and ends the
 * program. ReportException turns a caught exception into a record and sends it down the same path.
 * A thread_local flag and one mutex keep the reporting to one thread at a time and stop a thread
 * that fails again while reporting.
 */
#include "ErrorHandler.h"

#include "CallStack.h"
#include "ErrorLog.h"
#include "ErrorPresenter.h"
#include "ErrorSettings.h"
#include "ErrorsPlatform.h"
#include "Messages.h"
#include "ReportProgram.h"
#include "ReportTexts.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cxxabi.h>
#include <filesystem>
#include <strings.h>
#include <mutex>
#include <system_error>
#include <unistd.h>

namespace kx {
namespace {

std::mutex gReportMutex;
// Set when a thread enters the report and never cleared, because the report always ends the
// program.
thread_local bool tInReport = false;

// Uses only a raw write and _exit, because the normal reporting path has itself failed. sizeof
// kText - 1 leaves out the terminating NUL.
[[noreturn]] void NestedFailure() {
  static const char kText[] = "Kx-PABX: a further error while reporting an error\n";
  WriteAll(STDERR_FILENO, kText, sizeof kText - 1);
  ::_exit(kErrorExitStatus);
}

// Works only while an exception is being handled; outside a handler the type is null and the
// result is empty. If demangling fails, the mangled name is used, and free releases the buffer the
// demangler allocated.
std::string CurrentExceptionTypeName() {
  std::type_info* type = abi::__cxa_current_exception_type();
  if (!type) return {};
  int status = 0;
  char* name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
  std::string result = status == 0 && name ? name : type->name();
  std::free(name);
  return result;
}

// Only the system and generic categories carry OS error numbers. A code from any other category
// gives 0, which the log shows as an empty DOS error.
uint32_t OsCodeOf(const std::error_code& code) {
  const bool os = code.category() == std::system_category() || code.category() == std::generic_category();
  return os ? static_cast<uint32_t>(code.value()) : 0;
}

}  // namespace

// Every C output stream is flushed before the quick exit.
[[noreturn]] void EndProgram(int status) {
  std::fflush(nullptr);
  QuickExit(status);
}

bool AskRetry(const ErrorRecord& e) {
  const std::string crlf = "\r\n";
  // The open-failure text also carries CallStack(0), which copies the stack block to the
  // clipboard.
  if (e.SubCode == kSubCodeOpenFailed && e.CanRetry) {
    const std::string text = "Cannot open file : " + e.FileName + ", try again ?" + crlf + "Error Message: " +
                             e.Description + crlf + "DOS Error: " + OsErrorText(e.OsCode) + CallStack(0);
    return YesNoBox(nullptr, "Open failed", text);
  }
  if (e.SubCode == kSubCodeWriteProtected && e.CanRetry) {
    const std::string text = "Write protected disk/diskette !!!" + crlf + e.FileName + crlf + "DOS Error: " +
                             OsErrorText(e.OsCode) + crlf + "Try again ?";
    return YesNoBox(nullptr, "Write protected", text);
  }
  return false;
}

// Returns true only after a Yes to a retry question. Every other path ends the program. The
// assertion and "IN PAGE ERROR" checks come before the write-protect test, and the description
// match ignores case.
bool MyErrorHandler(const ErrorRecord& e) {
  const std::string crlf = "\r\n";
  if (e.SubCode == kSubCodeOpenFailed && e.CanRetry) {
    if (AskRetry(e)) return true;
    EndProgram();
  }
  if (e.SubCode == kSubCodeAssertion) {
    ErrorBox(nullptr, "Assertion Failed...");
    EndProgram();
  }
  if (::strcasecmp(e.Description.c_str(), "IN PAGE ERROR") == 0) {
    ErrorBox(nullptr, "In Page Error..." + crlf + "Network Connection was lost/failed !!!");
    EndProgram();
  }
  if (e.SubCode == kSubCodeWriteProtected && e.CanRetry) {
    if (AskRetry(e)) return true;
    EndProgram();
  }
  MyErrorHandlerEx(&e, "", 0);
}

void MyErrorHandlerEx(const ErrorRecord* error, const std::string& message, int level) {
  // Tested before locking: a thread that fails while reporting would otherwise block forever on
  // the mutex it already holds.
  if (tInReport) NestedFailure();
  // A second thread failing meanwhile waits here until the program ends.
  std::unique_lock lock(gReportMutex);
  tInReport = true;
  GlobalErrorSet(true);
  // Refreshed before the log record reads the values through ReportValuesGet.
  ReportValuesRefresh();
  StackFrame frames[kLogFrames];
  // CallFrames leaves out the error handling's own frames, so `level` counts from the code that
  // failed.
  const size_t n = CallFrames(level, frames, kLogFrames);
  std::string logFile;
  // If the log cannot be opened, logFile stays empty and the report is still shown, only without a
  // log path.
  if (UniqueFd log = MyErrorLog()) {
    SafeWriter out(log.get());
    WriteLogRecord(out, ReportValuesGet(), error, message, frames, n, ::time(nullptr));
    logFile = ErrorLogPath().string();
  }
  ErrorWindow(error, message, level, logFile);
  EndProgram();
}

void SystemError(const std::string& message, int level) { MyErrorHandlerEx(nullptr, message, level); }

// Walks the stack again, for up to kWindowFrames frames. If the report program starts, it shows
// the box and the function returns early. Otherwise, or when that program is disabled, the
// installed presenter shows the report.
bool ErrorWindow(const ErrorRecord* error, const std::string& message, int level, const std::string& logFile) {
  StackFrame frames[kWindowFrames];
  const size_t n = CallFrames(level, frames, kWindowFrames);
  if (ErrorReportProgramEnabled()) {
    // Standard error gets the report too: the box may never be answered.
    const std::string report = ErrorWindowText(error, message, frames, n);
    HeadlessPresenter().ShowReport(report, {});
    // Shown by a fresh process, which hands the clipboard over when it ends.
    if (RunReportProgram(ReportValuesGet(), error, message, frames, n, logFile.empty() ? nullptr : logFile.c_str()))
      return true;
  }
  const std::string report = ErrorWindowText(error, message, frames, n);
  ErrorPresenterGet().ShowReport(report, ErrorWindowBoxText(report, logFile));
  return true;
}

// The catch clauses go from most to least derived: filesystem_error is a system_error, which is a
// std::exception. CurrentExceptionTypeName is called inside each handler, where the current
// exception is still known.
void ReportException(std::exception_ptr exception, const std::string& where) {
  ErrorRecord e;
  e.GenCode = kGenCodeException;
  e.SubSystem = where;
  try {
    std::rethrow_exception(exception);
  } catch (const std::filesystem::filesystem_error& ex) {
    e.Description = ex.what();
    e.OsCode = OsCodeOf(ex.code());
    e.FileName = ex.path1().string();
    e.SubCodeText = CurrentExceptionTypeName();
  } catch (const std::system_error& ex) {
    e.Description = ex.what();
    e.OsCode = OsCodeOf(ex.code());
    e.SubCodeText = CurrentExceptionTypeName();
  } catch (const std::exception& ex) {
    e.Description = ex.what();
    e.SubCodeText = CurrentExceptionTypeName();
  } catch (...) {
    e.Description = "unknown exception";
    e.SubCodeText = CurrentExceptionTypeName();
  }
  // One frame: the first one outside the error handling, taken as the place of the failure.
  StackFrame where1[1];
  if (CallFrames(0, where1, 1) == 1) {
    e.FuncSym = where1[0].function;
    e.FuncPtr = where1[0].pc;
  }
  // MyErrorHandler comes back only after a Yes to a retry question. An exception cannot be retried
  // here, so the program ends in that case too.
  MyErrorHandler(e);
  EndProgram();
}

}  // namespace kx
