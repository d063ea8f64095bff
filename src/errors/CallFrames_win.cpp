// The walk of the call stack on Windows: the system's stack capture, with
// names and lines from DbgHelp. DbgHelp serves one thread at a time.
#include <windows.h>
#include <dbghelp.h>

#include <cxxabi.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string_view>

#include "CallStack.h"

namespace kx {
namespace {

std::atomic<bool> gSymbolsReady{false};
std::mutex gDbgHelp;

void CopyText(char* dst, size_t size, std::string_view src) {
  size_t n = src.size() < size - 1 ? src.size() : size - 1;
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

bool StartsWith(const char* s, std::string_view prefix) {
  return s && std::strncmp(s, prefix.data(), prefix.size()) == 0;
}

bool Contains(const char* s, const char* part) { return s && std::strstr(s, part); }

// Frames that belong to the error handling, to the run-time library's
// exception and termination machinery or to the system's exception
// dispatch, not to the code that failed.
bool IsMachinery(const char* file, int line, const char* function) {
  if (line == 0 || !file) return true;
  if (StartsWith(file, KX_ERRORS_SOURCE_DIR) || Contains(file, "/src/errors/") || Contains(file, "\\src\\errors\\"))
    return true;
  if (Contains(file, "libsupc++") || Contains(file, "libstdc++")) return true;
  return StartsWith(function, "__cxa") || StartsWith(function, "_ZN10__cxxabiv1") ||
         StartsWith(function, "_ZSt9terminate");
}

// Demangles into `dst`; the mangled name when that fails.
void Demangle(const char* name, char* dst, size_t size) {
  int status = 0;
  char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  CopyText(dst, size, status == 0 && plain ? plain : name);
  std::free(plain);
}

}  // namespace

void CallStackPrepare() {
  std::lock_guard lock(gDbgHelp);
  if (gSymbolsReady) return;
  SymSetOptions(SYMOPT_LOAD_LINES | SYMOPT_DEFERRED_LOADS | SYMOPT_FAIL_CRITICAL_ERRORS);
  gSymbolsReady = SymInitialize(GetCurrentProcess(), nullptr, TRUE) != FALSE;
}

size_t CallFrames(int level, StackFrame* out, size_t max, uintptr_t startPc) {
  if (max == 0) return 0;
  if (!gSymbolsReady) CallStackPrepare();
  void* pcs[62];
  const USHORT count = RtlCaptureStackBackTrace(0, 62, pcs, nullptr);
  std::lock_guard lock(gDbgHelp);
  const HANDLE process = GetCurrentProcess();
  alignas(SYMBOL_INFO) char symbolSpace[sizeof(SYMBOL_INFO) + 256];
  for (int attempt = 0; attempt < 2; ++attempt) {
    // From the filter, the walk starts at the interrupted instruction; when
    // that frame is not on the captured stack, the plain walk is used.
    const uintptr_t from = attempt == 0 ? startPc : 0;
    if (attempt == 1 && !startPc) break;
    bool started = false;
    int skip = level;
    size_t n = 0;
    for (USHORT i = 0; i < count && n < max; ++i) {
      const uintptr_t pc = reinterpret_cast<uintptr_t>(pcs[i]);
      // A return address lies after its call: look up the call itself.
      const DWORD64 at = pc == from ? pc : pc - 1;
      auto* symbol = reinterpret_cast<SYMBOL_INFO*>(symbolSpace);
      std::memset(symbolSpace, 0, sizeof symbolSpace);
      symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
      symbol->MaxNameLen = 255;
      DWORD64 offset = 0;
      const char* function = SymFromAddr(process, at, &offset, symbol) ? symbol->Name : nullptr;
      IMAGEHLP_LINE64 where{};
      where.SizeOfStruct = sizeof where;
      DWORD column = 0;
      const bool hasLine = SymGetLineFromAddr64(process, at, &column, &where) != FALSE;
      const char* file = hasLine ? where.FileName : nullptr;
      const int line = hasLine ? static_cast<int>(where.LineNumber) : 0;
      if (!started) {
        // The walk starts in the program itself, never in the system's code.
        const bool ours = SymGetModuleBase64(process, at) == reinterpret_cast<DWORD64>(GetModuleHandleW(nullptr));
        if (from ? pc != from : !ours || IsMachinery(file, line, function)) continue;
        started = true;
      }
      if (skip > 0) {
        --skip;
        continue;
      }
      StackFrame& f = out[n++];
      f.pc = pc;
      f.line = line;
      const char* base = file ? std::strrchr(file, '\\') : nullptr;
      if (const char* slash = file ? std::strrchr(file, '/') : nullptr; slash && (!base || slash > base)) base = slash;
      CopyText(f.module, sizeof f.module, base ? base + 1 : (file ? file : ""));
      if (function)
        Demangle(function, f.function, sizeof f.function);
      else
        f.function[0] = '\0';
    }
    if (started || attempt == 1) return n;
  }
  return 0;
}

}  // namespace kx
