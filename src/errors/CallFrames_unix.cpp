// The walk of the call stack on Linux: GCC's libbacktrace reads the debug
// information, libiberty demangles; both without allocating once prepared.
#include "CallStack.h"

#include <cstring>
#include <string_view>

#if KX_HAVE_BACKTRACE
#include <backtrace.h>
// The C library declares basename already.
#define HAVE_DECL_BASENAME 1
#include <libiberty/demangle.h>
#endif

namespace kx {
namespace {

#if KX_HAVE_BACKTRACE
backtrace_state* gState = nullptr;

void IgnoreError(void*, const char*, int) {}

backtrace_state* State() {
  // Created once, on a normal thread, before any signal handler needs it.
  static backtrace_state* state = backtrace_create_state(nullptr, 1, IgnoreError, nullptr);
  gState = state;
  return state;
}

void CopyText(char* dst, size_t size, std::string_view src) {
  size_t n = src.size() < size - 1 ? src.size() : size - 1;
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

struct NameBuffer {
  char* dst;
  size_t size;
  size_t len;
};

void AppendDemangled(const char* piece, size_t n, void* opaque) {
  auto* b = static_cast<NameBuffer*>(opaque);
  for (size_t i = 0; i < n && b->len + 1 < b->size; ++i) b->dst[b->len++] = piece[i];
  b->dst[b->len] = '\0';
}

// The callback form of the demangler works on the stack only.
void Demangle(const char* name, char* dst, size_t size) {
  if (!name) {
    dst[0] = '\0';
    return;
  }
  NameBuffer b{dst, size, 0};
  dst[0] = '\0';
  if (!cplus_demangle_v3_callback(name, DMGL_ANSI, AppendDemangled, &b)) CopyText(dst, size, name);
}

bool StartsWith(const char* s, std::string_view prefix) {
  return s && std::strncmp(s, prefix.data(), prefix.size()) == 0;
}

bool Contains(const char* s, const char* part) { return s && std::strstr(s, part); }

// Frames that belong to the error handling or to the run-time library's
// exception and termination machinery, not to the code that failed.
bool IsMachinery(const char* file, int line, const char* function) {
  if (line == 0 || !file) return true;
  // With a compiler cache the debug information may name the source
  // relative to the build folder ("build/../src/errors/..."), so the folder
  // is looked for anywhere in the name.
  if (StartsWith(file, KX_ERRORS_SOURCE_DIR) || Contains(file, "/src/errors/")) return true;
  if (Contains(file, "libsupc++") || Contains(file, "libstdc++")) return true;
  return StartsWith(function, "__cxa") || StartsWith(function, "_ZN10__cxxabiv1") ||
         StartsWith(function, "_ZSt9terminate");
}

// One source position of a program counter; an inlined call gives several,
// innermost first.
struct Position {
  const char* file;
  int line;
  const char* function;
};

struct PcInfo {
  Position positions[8];
  int count;
};

int OnPosition(void* data, uintptr_t, const char* file, int line, const char* function) {
  auto* info = static_cast<PcInfo*>(data);
  if (info->count < 8) info->positions[info->count++] = Position{file, line, function};
  return 0;
}

void OnSymbol(void* data, uintptr_t, const char* name, uintptr_t, uintptr_t) {
  *static_cast<const char**>(data) = name;
}

struct Pcs {
  uintptr_t pcs[64];
  int count;
};

int OnPc(void* data, uintptr_t pc) {
  auto* p = static_cast<Pcs*>(data);
  p->pcs[p->count++] = pc;
  return p->count == 64 ? 1 : 0;
}

struct Walk {
  StackFrame* out;
  size_t max;
  size_t count;
  int skip;
  uintptr_t startPc;
  bool started;
};

// Adds the frames of one program counter; false once `out` is full.
bool AddPc(Walk& w, uintptr_t pc) {
  PcInfo info{};
  backtrace_pcinfo(gState, pc, OnPosition, IgnoreError, &info);
  if (info.count == 0) info.positions[info.count++] = Position{nullptr, 0, nullptr};
  // Debug information names a function without its class or namespace;
  // the symbol table has the full name of the outermost one.
  Position& outer = info.positions[info.count - 1];
  if (!StartsWith(outer.function, "_Z")) {
    const char* symbol = nullptr;
    backtrace_syminfo(gState, pc, OnSymbol, IgnoreError, &symbol);
    if (StartsWith(symbol, "_Z") || !outer.function) outer.function = symbol;
  }
  for (int i = 0; i < info.count; ++i) {
    const Position& p = info.positions[i];
    if (!w.started) {
      if (w.startPc ? pc != w.startPc : IsMachinery(p.file, p.line, p.function)) continue;
      w.started = true;
    }
    if (w.skip > 0) {
      --w.skip;
      continue;
    }
    StackFrame& f = w.out[w.count++];
    f.pc = pc;
    f.line = p.line;
    const char* base = p.file ? std::strrchr(p.file, '/') : nullptr;
    CopyText(f.module, sizeof f.module, base ? base + 1 : (p.file ? p.file : ""));
    Demangle(p.function, f.function, sizeof f.function);
    if (w.count == w.max) return false;
  }
  return true;
}

void WalkPcs(Walk& w, const Pcs& pcs) {
  for (int i = 0; i < pcs.count; ++i)
    if (!AddPc(w, pcs.pcs[i])) return;
}
#endif

}  // namespace

void CallStackPrepare() {
#if KX_HAVE_BACKTRACE
  StackFrame frame;
  CallFrames(0, &frame, 1);
#endif
}

size_t CallFrames(int level, StackFrame* out, size_t max, uintptr_t startPc) {
#if KX_HAVE_BACKTRACE
  if (max == 0) return 0;
  // From a signal handler only the state made beforehand is used.
  backtrace_state* state = startPc ? gState : State();
  if (!state) return 0;
  Pcs pcs{};
  backtrace_simple(state, 0, OnPc, IgnoreError, &pcs);
  Walk w{out, max, 0, level, startPc, false};
  WalkPcs(w, pcs);
  if (!w.started && startPc) {
    // The interrupted frame was not found: fall back to the plain walk.
    w = Walk{out, max, 0, level, 0, false};
    WalkPcs(w, pcs);
  }
  return w.count;
#else
  (void)level;
  (void)out;
  (void)max;
  (void)startPc;
  return 0;
#endif
}

}  // namespace kx
