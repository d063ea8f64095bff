// std::terminate and the fatal signals. The signal handler does only what
// is safe there: every value it writes was prepared beforehand, the log is
// opened and written with open(2)/write(2), and it runs on an alternate
// stack so that a stack overflow is reported as well.
#include "CallStack.h"
#include "ErrorHandler.h"
#include "ErrorLog.h"
#include "ErrorSettings.h"
#include "ReportProgram.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

namespace kx {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGILL, SIGFPE};
// Demangling and the unwinder need room: more than MINSIGSTKSZ.
constexpr size_t kAltStackSize = 256 * 1024;

std::atomic<bool> gInFatalSignal{false};

// Made at installation so that filling it does not allocate: short texts
// fit the strings' own storage, the rest the capacity reserved here.
ErrorRecord& SignalRecord() {
  static ErrorRecord record = [] {
    ErrorRecord r;
    r.GenCode = kGenCodeSignal;
    r.SubSystem = "signal";
    r.Description.reserve(64);
    r.SubCodeText.reserve(16);
    r.Arg.reserve(32);
    r.FuncSym.reserve(sizeof(StackFrame::function));
    return r;
  }();
  return record;
}

struct SignalName {
  int number;
  const char* name;
  const char* description;
};

constexpr SignalName kSignalNames[] = {
    {SIGSEGV, "SIGSEGV", "Segmentation fault"},      {SIGABRT, "SIGABRT", "Aborted"},
    {SIGBUS, "SIGBUS", "Bus error"},                 {SIGILL, "SIGILL", "Illegal instruction"},
    {SIGFPE, "SIGFPE", "Floating-point exception"},
};

uintptr_t InterruptedPc(void* context) {
#if defined(__x86_64__)
  return static_cast<uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return static_cast<uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.pc);
#else
  (void)context;
  return 0;
#endif
}

void FormatAddress(std::string& out, uintptr_t address) {
  char text[2 + 16];
  text[0] = '0';
  text[1] = 'x';
  for (int i = 0; i < 16; ++i) text[2 + i] = "0123456789ABCDEF"[(address >> (4 * (15 - i))) & 0xF];
  out.assign(text, sizeof text);
}

void OnFatalSignal(int signo, siginfo_t* info, void* context) {
  if (gInFatalSignal.exchange(true)) ::_exit(128 + signo);
  GlobalErrorSet(true);
  const ReportValues& values = ReportValuesGet();

  StackFrame frames[kLogFrames];
  const size_t n = CallFrames(0, frames, kLogFrames, InterruptedPc(context));

  ErrorRecord& e = SignalRecord();
  e.SubCode = static_cast<uint32_t>(signo);
  for (const SignalName& s : kSignalNames) {
    if (s.number == signo) {
      e.Description.assign(s.description);
      e.SubCodeText.assign(s.name);
    }
  }
  if (signo == SIGSEGV || signo == SIGBUS) FormatAddress(e.Arg, reinterpret_cast<uintptr_t>(info->si_addr));
  if (n > 0) {
    e.FuncSym.assign(frames[0].function);
    e.FuncPtr = frames[0].pc;
  }

  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // The log first: whatever happens afterwards, the record is there.
  const int log = OpenErrorLog(values.errorLogPath);
  if (log >= 0) {
    SafeWriter out(log);
    WriteLogRecord(out, values, &e, {}, frames, n, now.tv_sec);
    out.Flush();
    ::close(log);
  }
  {
    SafeWriter err(STDERR_FILENO);
    WriteLogRecord(err, values, &e, {}, frames, n, now.tv_sec);
  }
  // Nothing may be drawn here: a fresh process shows the report box.
  RunReportProgram(values, &e, {}, frames, n, log >= 0 ? values.errorLogPath : nullptr);
  ::_exit(128 + signo);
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

void ErrorHandlersThreadInit() {
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
  // Kept for the thread's life: the kernel switches to it on a fault.
  void* stack = ::mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (stack == MAP_FAILED) return;
  stack_t alt{};
  alt.ss_sp = stack;
  alt.ss_size = kAltStackSize;
  if (::sigaltstack(&alt, nullptr) != 0) ::munmap(stack, kAltStackSize);
}

void ErrorValuesRefresh() { ReportValuesRefresh(); }

void InstallErrorHandlers() {
  ReportValuesRefresh();
  CallStackPrepare();
  SignalRecord();
  std::set_terminate(OnTerminate);
  ErrorHandlersThreadInit();
  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signo : kFatalSignals) sigaddset(&action.sa_mask, signo);
  for (int signo : kFatalSignals) ::sigaction(signo, &action, nullptr);
}

}  // namespace kx
