/*
 * Passes a crash report to a new copy of the program as text. WriteReportHandOff writes a magic
 * line followed by lines of key, tab and escaped value. RunReportProgram puts that text into a
 * memory file and forks; the child makes it its standard input and executes /proc/self/exe with
 * kErrorReportArgument while the parent waits. ParseReportHandOff rebuilds the values in the new
 * process. Nothing is started unless ErrorReportProgramEnable(true) was called.
 */
#include "ReportProgram.h"

#include "Process.h"
#include "SafeWriter.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kx {
namespace {

std::atomic<bool> gEnabled{false};

constexpr std::string_view kMagic = "kx-error-report 1";

// One value per line: the characters that would break a line are escaped.
void PutEscaped(SafeWriter& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '\\': out.Put("\\\\"); break;
      case '\n': out.Put("\\n"); break;
      case '\r': out.Put("\\r"); break;
      case '\t': out.Put("\\t"); break;
      default: out.Put(c);
    }
  }
}

void Field(SafeWriter& out, const char* key, std::string_view value) {
  out.Put(key).Put('\t');
  PutEscaped(out, value);
  out.Put('\n');
}

void Number(SafeWriter& out, const char* key, uint64_t value) { out.Put(key).Put('\t').Dec(value).Put('\n'); }

std::string Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A lone backslash at the end is kept. An unknown escape yields its letter, so a doubled
    // backslash gives one.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
  }
  return out;
}

// Any non-digit, or a value above 0xFFFFFFFF such as 4294967296, gives 0; an empty text gives 0
// too.
uint32_t ToNumber(std::string_view text) {
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > 0xFFFFFFFFu) return 0;
  }
  return static_cast<uint32_t>(value);
}

void CopyInto(char* dst, size_t size, const std::string& src) {
  // Copies at most size - 1 characters and always terminates; size must be at least 1.
  const size_t n = src.size() < size - 1 ? src.size() : size - 1;
  src.copy(dst, n);
  dst[n] = '\0';
}

}  // namespace

void WriteReportHandOff(int fd, const ReportValues& values, const ErrorRecord* e, std::string_view message,
                         const StackFrame* frames, size_t n, const char* logFile) {
  SafeWriter out(fd);
  out.Put(kMagic).Put('\n');
  Number(out, "language", LanguageGet());
  Field(out, "remark", values.remark);
  Field(out, "log", logFile ? logFile : "");
  Field(out, "message", message);
  // Without a record no gen line is written, and the parser then leaves the record empty.
  if (e) {
    Number(out, "gen", e->GenCode);
    Number(out, "os", e->OsCode);
    Field(out, "description", e->Description);
    Field(out, "arg", e->Arg);
    Number(out, "argtype", e->ArgType);
    Number(out, "argtypereq", e->ArgTypeReq);
  }
  for (size_t i = 0; i < n; ++i) {
    // The line, module and function are written; the frame's pc is not handed over.
    out.Put("frame\t").Dec(static_cast<uint64_t>(frames[i].line)).Put('\t');
    PutEscaped(out, frames[i].module);
    out.Put('\t');
    PutEscaped(out, frames[i].function);
    out.Put('\n');
  }
}

void ErrorReportProgramEnable(bool on) { gEnabled = on; }
bool ErrorReportProgramEnabled() { return gEnabled; }

bool RunReportProgram(const ReportValues& values, const ErrorRecord* error, std::string_view message,
                      const StackFrame* frames, size_t frameCount, const char* logFile) {
  if (!gEnabled) return false;
  // A memory file rather than a pipe: written whole before the start, it
  // cannot block, nor raise SIGPIPE when the new process fails early.
  const int input = ::memfd_create("kx-error-report", MFD_CLOEXEC);
  if (input < 0) return false;
  WriteReportHandOff(input, values, error, message, frames, frameCount, logFile);
  // Rewinds so the child reads from the first line.
  if (::lseek(input, 0, SEEK_SET) != 0) {
    ::close(input);
    return false;
  }
  char program[] = "/proc/self/exe";
  // The arguments are built in local arrays before the fork; a longer kErrorReportArgument is cut
  // to 31 characters.
  char argument[32];
  CopyInto(argument, sizeof argument, kErrorReportArgument);
  char name[] = "kx-pabx";
  char* argv[] = {name, argument, nullptr};
  // _Fork runs no fork handlers, which keeps it usable from the signal handler.
  const pid_t pid = ::_Fork();
  if (pid == 0) {
    // The failing thread may have the fatal signals blocked, and exec keeps
    // the mask: the report process starts with none.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Exit status 127 marks a failed dup2 or execve, which the parent sees as a non-zero status.
    if (::dup2(input, STDIN_FILENO) < 0) ::_exit(127);
    ::execve(program, argv, environ);
    ::_exit(127);
  }
  ::close(input);
  if (pid < 0) return false;
  int status = 0;
  pid_t done;
  do {
    done = ::waitpid(pid, &status, 0);
  } while (done < 0 && errno == EINTR);
  // True only when the report process ran and exited normally with status 0.
  return done == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<ReportHandOff> ParseReportHandOff(std::string_view text) {
  auto nextLine = [&text]() {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line need not end in a newline; reading it then empties the text.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
  };
  if (nextLine() != kMagic) return std::nullopt;
  ReportHandOff h;
  ErrorRecord e;
  bool hasRecord = false;
  while (!text.empty()) {
    const std::string_view line = nextLine();
    const size_t tab = line.find('\t');
    // Lines without a tab, and keys not listed here, are skipped.
    if (tab == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, tab), value = line.substr(tab + 1);
    if (key == "language") h.language = static_cast<uint16_t>(ToNumber(value));
    else if (key == "remark") h.remark = Unescape(value);
    else if (key == "log") h.logFile = Unescape(value);
    else if (key == "message") h.message = Unescape(value);
    else if (key == "gen") hasRecord = true, e.GenCode = ToNumber(value);
    else if (key == "os") e.OsCode = ToNumber(value);
    else if (key == "description") e.Description = Unescape(value);
    else if (key == "arg") e.Arg = Unescape(value);
    else if (key == "argtype") e.ArgType = ToNumber(value);
    else if (key == "argtypereq") e.ArgTypeReq = ToNumber(value);
    else if (key == "frame") {
      const size_t t1 = value.find('\t');
      const size_t t2 = t1 == std::string_view::npos ? t1 : value.find('\t', t1 + 1);
      // A frame missing either tab is dropped.
      if (t2 == std::string_view::npos) continue;
      StackFrame f;
      f.line = static_cast<int>(ToNumber(value.substr(0, t1)));
      CopyInto(f.module, sizeof f.module, Unescape(value.substr(t1 + 1, t2 - t1 - 1)));
      CopyInto(f.function, sizeof f.function, Unescape(value.substr(t2 + 1)));
      h.frames.push_back(f);
    }
  }
  if (hasRecord) h.record = std::move(e);
  return h;
}

}  // namespace kx
