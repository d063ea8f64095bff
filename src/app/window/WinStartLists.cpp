/*
 * Builds the port list offered in the main window: twenty fixed COM names, then character devices
 * found by name under the device root, then the stored port. Scan errors end a scan quietly, so a
 * missing directory adds nothing.
 */
#include "WinStartLists.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kx {

namespace {

// Entries of `dir` whose names start with `prefix`, sorted.
std::vector<std::string> Entries(const std::filesystem::path& dir, const std::string& prefix) {
  std::vector<std::string> found;
  std::error_code ec;
  // The error-code form never throws: a missing or unreadable directory stops the loop and keeps
  // what was found.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // An empty prefix matches every name, which lists all of serial/by-id.
    if (name.compare(0, prefix.size(), prefix) == 0) found.push_back(it->path().string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

bool IsDevice(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_character_file(path, ec);
}

}  // namespace

std::vector<std::string> PortNames(const std::string& storedPort, const std::string& devRoot) {
  std::vector<std::string> names;
  for (int n = 1; n <= 20; ++n) names.push_back("COM" + std::to_string(n));
  const std::filesystem::path root(devRoot);
  for (const auto& [dir, prefix] : {std::pair{root, "ttyUSB"}, std::pair{root, "ttyACM"},
                                    std::pair{root / "serial" / "by-id", ""}})
    for (std::string& path : Entries(dir, prefix))
      if (IsDevice(path)) names.push_back(std::move(path));
  // The stored port is added only when it is an absolute path to a character device not listed
  // yet; a stored "COM3" or a vanished device adds nothing.
  if (!storedPort.empty() && storedPort.front() == '/' && IsDevice(storedPort) &&
      std::find(names.begin(), names.end(), storedPort) == names.end())
    names.push_back(storedPort);
  return names;
}

}  // namespace kx
