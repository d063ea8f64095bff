/*
 * Starts a child program on Windows with its standard output and standard error sent to two files,
 * waits for it up to a deadline, and collects how it ended and what it wrote. RunChild builds the
 * command line from Quoted pieces and opens both files with Inheritable. It passes the handles
 * through STARTUPINFOW and closes its own copies once CreateProcessW returns. After the wait, or
 * the kill at the deadline, both files are read back with ReadFile.
 */
#include <windows.h>

#include <fstream>
#include <sstream>

#include "ChildProcess.h"

namespace kx::test {

// Binary mode keeps CRLF line ends as written. A file that cannot be opened inserts no characters,
// so the result is an empty string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {

// One argument as the C run-time's command-line parser reads it back.
std::wstring Quoted(const std::wstring& arg) {
  std::wstring out = L"\"";
  size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, L'\\');
  return out + L"\"";
}

// CREATE_ALWAYS truncates the output of an earlier run. bInheritHandle TRUE lets the child receive
// the handle, and the share flags leave the file open to other readers and writers.
HANDLE Inheritable(const std::filesystem::path& file) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ChildResult RunChild(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const std::filesystem::path& workDir, std::chrono::milliseconds timeout) {
  ChildResult result;
  const auto outPath = workDir / "child.out";
  const auto errPath = workDir / "child.err";
  std::wstring line = Quoted(program.wstring());
  for (const std::string& arg : args) line += L" " + Quoted(std::filesystem::path(arg).wstring());

  const HANDLE out = Inheritable(outPath);
  const HANDLE err = Inheritable(errPath);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  // STARTF_USESTDHANDLES takes all three handles from STARTUPINFOW, so standard input is passed on
  // from this process.
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = out;
  start.hStdError = err;
  PROCESS_INFORMATION child{};
  const BOOL started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      workDir.c_str(), &start, &child);
  // The child holds its own inherited copies, so the handles of this process are closed whether or
  // not the start succeeded.
  CloseHandle(out);
  CloseHandle(err);
  // A failed start returns exited false, status -1 and empty output.
  if (!started) return result;
  CloseHandle(child.hThread);
  if (WaitForSingleObject(child.hProcess, static_cast<DWORD>(timeout.count())) == WAIT_TIMEOUT) {
    result.timedOut = true;
    TerminateProcess(child.hProcess, 1);
    // Waits again after the kill so the process is gone before its files are read.
    WaitForSingleObject(child.hProcess, INFINITE);
  } else {
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    result.exited = true;
    // Exception codes with the top bit set come out negative after this cast.
    result.status = static_cast<int>(code);
  }
  CloseHandle(child.hProcess);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

}  // namespace kx::test
