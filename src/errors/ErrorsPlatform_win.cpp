#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ErrorRecord.h"
#include "ErrorsPlatform.h"

namespace kx {

// No such errno here: a lost share comes back as EIO.
const int kEstale = -1;

const char* OsErrorDescription(int code) { return std::strerror(code); }

int OpenForAppend(const char* path) {
  return ::_open(path, _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

int64_t FileSizeOf(int fd) {
  const long long size = ::_filelengthi64(fd);
  return size > 0 ? size : 0;
}

// Tried with a file of our own: access rights on Windows are lists, which
// the read-only attribute the C run-time checks does not show.
bool IsWritableFolder(const std::filesystem::path& dir) {
  const std::filesystem::path probe = dir / ("kx-write-test-" + std::to_string(GetCurrentProcessId()));
  const HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

// A UNC path or a mapped network drive.
bool IsOnNetworkFileSystem(const std::string& fileName) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(fileName, ec);
  if (ec) return false;
  const std::wstring text = path.wstring();
  if (text.size() >= 2 && (text[0] == L'\\' || text[0] == L'/') && (text[1] == L'\\' || text[1] == L'/')) return true;
  const std::filesystem::path root = path.root_path();
  return !root.empty() && GetDriveTypeW(root.c_str()) == DRIVE_REMOTE;
}

std::string RuntimeText() {
  return "C++ run-time: GNU libstdc++ " + std::to_string(_GLIBCXX_RELEASE) + " (" + std::to_string(__GLIBCXX__) +
         "), MinGW-w64 " + std::to_string(__MINGW64_VERSION_MAJOR) + "." + std::to_string(__MINGW64_VERSION_MINOR);
}

// The version the system itself reports (GetVersionEx answers what the
// program's manifest allows, so ask the kernel).
std::string SystemText() {
  using RtlGetVersionCall = LONG(WINAPI*)(OSVERSIONINFOW*);
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto call = ntdll ? reinterpret_cast<RtlGetVersionCall>(
                          reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                    : nullptr;
  if (!call || call(&info) != 0) return "Windows";
  return "Windows " + std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion) + " build " +
         std::to_string(info.dwBuildNumber);
}

std::string ComputerName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof name;
  return GetComputerNameA(name, &size) ? std::string(name, size) : std::string();
}

int64_t UtcOffsetAt(time_t t) {
  tm local{};
  tm utc{};
  if (::localtime_s(&local, &t) != 0 || ::gmtime_s(&utc, &t) != 0) return 0;
  // Both as if they were UTC: the difference is the offset.
  local.tm_isdst = 0;
  utc.tm_isdst = 0;
  return static_cast<int64_t>(::_mkgmtime(&local) - ::_mkgmtime(&utc));
}

void QuickExit(int status) {
  std::fflush(nullptr);
  ::_exit(status);
}

}  // namespace kx
