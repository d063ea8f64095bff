// std::terminate, abort and the structured exceptions nobody handles (access
// violations, stack overflow, division by zero ...): the record goes to the
// error log and to standard error, then the process ends. The filter only
// writes what was prepared beforehand.
#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <unistd.h>

#include "CallStack.h"
#include "ErrorHandler.h"
#include "ErrorLog.h"
#include "ErrorSettings.h"

namespace kx {
namespace {

std::atomic<bool> gInFatal{false};

// Made at installation so that filling it does not allocate.
ErrorRecord& FatalRecord() {
  static ErrorRecord record = [] {
    ErrorRecord r;
    r.GenCode = kGenCodeSignal;
    r.SubSystem = "exception";
    r.Description.reserve(64);
    r.SubCodeText.reserve(48);
    r.Arg.reserve(32);
    r.FuncSym.reserve(sizeof(StackFrame::function));
    return r;
  }();
  return record;
}

struct ExceptionName {
  DWORD code;
  const char* name;
  const char* description;
};

constexpr ExceptionName kExceptionNames[] = {
    {EXCEPTION_ACCESS_VIOLATION, "EXCEPTION_ACCESS_VIOLATION", "Access violation"},
    {EXCEPTION_STACK_OVERFLOW, "EXCEPTION_STACK_OVERFLOW", "Stack overflow"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "EXCEPTION_INT_DIVIDE_BY_ZERO", "Integer division by zero"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "EXCEPTION_ILLEGAL_INSTRUCTION", "Illegal instruction"},
    {EXCEPTION_PRIV_INSTRUCTION, "EXCEPTION_PRIV_INSTRUCTION", "Privileged instruction"},
    {EXCEPTION_IN_PAGE_ERROR, "EXCEPTION_IN_PAGE_ERROR", "IN PAGE ERROR"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, "EXCEPTION_DATATYPE_MISALIGNMENT", "Misaligned data"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, "EXCEPTION_FLT_DIVIDE_BY_ZERO", "Floating-point division by zero"},
    {EXCEPTION_FLT_INVALID_OPERATION, "EXCEPTION_FLT_INVALID_OPERATION", "Invalid floating-point operation"},
    {STATUS_HEAP_CORRUPTION, "STATUS_HEAP_CORRUPTION", "Heap corruption"},
    {SIGABRT, "SIGABRT", "Aborted"},
};

void FormatAddress(std::string& out, uintptr_t address) {
  char text[2 + 16];
  text[0] = '0';
  text[1] = 'x';
  for (int i = 0; i < 16; ++i) text[2 + i] = "0123456789ABCDEF"[(address >> (4 * (15 - i))) & 0xF];
  out.assign(text, sizeof text);
}

void WriteFatal(DWORD code, uintptr_t pc, bool hasAddress, uintptr_t address) {
  GlobalErrorSet(true);
  const ReportValues& values = ReportValuesGet();
  StackFrame frames[kLogFrames];
  const size_t n = CallFrames(0, frames, kLogFrames, pc);

  ErrorRecord& e = FatalRecord();
  e.SubCode = static_cast<uint32_t>(code);
  e.Description.assign("Unhandled structured exception");
  e.SubCodeText.clear();
  for (const ExceptionName& x : kExceptionNames) {
    if (x.code == code) {
      e.Description.assign(x.description);
      e.SubCodeText.assign(x.name);
    }
  }
  if (hasAddress) FormatAddress(e.Arg, address);
  if (n > 0) {
    e.FuncSym.assign(frames[0].function);
    e.FuncPtr = frames[0].pc;
  }
  const int64_t now = static_cast<int64_t>(::time(nullptr));
  // The log first: whatever happens afterwards, the record is there.
  const int log = OpenErrorLog(values.errorLogPath);
  if (log >= 0) {
    SafeWriter out(log);
    WriteLogRecord(out, values, &e, {}, frames, n, now);
    out.Flush();
    ::close(log);
  }
  SafeWriter err(STDERR_FILENO);
  WriteLogRecord(err, values, &e, {}, frames, n, now);
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* x = info ? info->ExceptionRecord : nullptr;
  const DWORD code = x ? x->ExceptionCode : 0;
  if (gInFatal.exchange(true)) TerminateProcess(GetCurrentProcess(), code);
  const uintptr_t pc = info && info->ContextRecord ? static_cast<uintptr_t>(info->ContextRecord->Rip) : 0;
  const bool hasAddress =
      x && (code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_IN_PAGE_ERROR) && x->NumberParameters >= 2;
  WriteFatal(code, pc, hasAddress, hasAddress ? static_cast<uintptr_t>(x->ExceptionInformation[1]) : 0);
  // The process ends with the exception's code, as the system would end it.
  TerminateProcess(GetCurrentProcess(), code);
  return EXCEPTION_EXECUTE_HANDLER;
}

void OnAbort(int) {
  if (gInFatal.exchange(true)) ::_exit(128 + SIGABRT);
  WriteFatal(SIGABRT, 0, false, 0);
  ::_exit(128 + SIGABRT);
}

[[noreturn]] void OnTerminate() {
  if (std::exception_ptr current = std::current_exception()) ReportException(current, "std::terminate");
  ErrorRecord e;
  e.GenCode = kGenCodeTerminate;
  e.SubSystem = "std::terminate";
  e.Description = "std::terminate called without an active exception";
  MyErrorHandler(e);
  EndProgram();
}

}  // namespace

// Room kept on the thread's stack for the filter after a stack overflow.
void ErrorHandlersThreadInit() {
  ULONG room = 64 * 1024;
  SetThreadStackGuarantee(&room);
}

void ErrorValuesRefresh() { ReportValuesRefresh(); }

void InstallErrorHandlers() {
  ReportValuesRefresh();
  CallStackPrepare();
  FatalRecord();
  std::set_terminate(OnTerminate);
  ErrorHandlersThreadInit();
  // No box from the system, no "send a report" dialog: the record is ours.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  std::signal(SIGABRT, OnAbort);
  SetUnhandledExceptionFilter(OnUnhandledException);
}

}  // namespace kx
