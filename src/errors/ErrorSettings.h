#pragma once
#include <filesystem>
#include <string>

namespace kx {

// Set when an error report begins and never reset; the blinking label reads it.
bool GlobalErrorGet();
bool GlobalErrorSet(bool value);

// File name of the error log, "VOError.log" at start.
std::string ErrorFileGet();
std::string ErrorFileSet(std::string name);

// Free text added to every report.
std::string ErrorRemarkGet();
std::string ErrorRemarkSet(std::string remark);

// Folder of the error log and the event log. Empty (the start value) means
// beside the program, or the per-user folder where the program's folder is
// not writable (an installed program).
std::filesystem::path LogDirGet();
std::filesystem::path LogDirSet(std::filesystem::path dir);
// The folder in force: LogDirGet() or the default above.
std::filesystem::path LogDir();
std::filesystem::path ErrorLogPath();

}  // namespace kx
