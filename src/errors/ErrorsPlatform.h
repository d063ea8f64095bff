#pragma once
// What the error handling asks of the system, one file per system
// (ErrorsPlatform_unix.cpp, ErrorsPlatform_win.cpp).
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

namespace kx {

// errno of a file on a network share that went away (ESTALE; none on Windows).
extern const int kEstale;

// The system's text of an errno value, or null.
const char* OsErrorDescription(int code);
// Opens `path` for appending, creating it; -1 on failure. Safe in a
// signal handler.
int OpenForAppend(const char* path);
// Size of the open file, 0 when unknown.
int64_t FileSizeOf(int fd);
// True when this process may create files in `dir`.
bool IsWritableFolder(const std::filesystem::path& dir);

// For the report: the run-time library, the operating system, the computer.
std::string RuntimeText();
std::string SystemText();
std::string ComputerName();
// Offset of local time from UTC at `t`, in seconds.
int64_t UtcOffsetAt(time_t t);

// Ends the process without static destructors, running the at_quick_exit
// handlers where the system has them.
[[noreturn]] void QuickExit(int status);

}  // namespace kx
