#include "Paths.h"

#include <cstdlib>
#include <sys/stat.h>

namespace kx {

std::filesystem::path KxHome() {
  namespace fs = std::filesystem;
  fs::path dir;
  if (const char* home = std::getenv("KXPABX_HOME"); home && *home) {
    dir = home;
  } else if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
    dir = fs::path(xdg) / "kx-pabx";
  } else if (const char* user = std::getenv("HOME"); user && *user) {
    dir = fs::path(user) / ".config" / "kx-pabx";
  } else {
    dir = fs::temp_directory_path() / "kx-pabx";
  }
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) return {};
    ::chmod(dir.c_str(), 0700);
  }
  return dir;
}

std::filesystem::path ProgramDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : exe.parent_path();
}

}  // namespace kx
