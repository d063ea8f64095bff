/*
 * Finds and makes the per-user directory on POSIX systems. KxHomePath picks the first usable of
 * KXPABX_HOME, an absolute XDG_CONFIG_HOME, HOME's .config and the temporary directory; MakeKxHome
 * creates the result with mode 0700 and KxHome joins the two.
 */
#include "Paths.h"

#include <cstdlib>
#include <sys/stat.h>

namespace kx {

std::filesystem::path KxHomePath() {
  namespace fs = std::filesystem;
  if (const char* home = std::getenv("KXPABX_HOME"); home && *home) return home;
  // A relative XDG_CONFIG_HOME is skipped and HOME is used instead.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "kx-pabx";
  if (const char* user = std::getenv("HOME"); user && *user) return fs::path(user) / ".config" / "kx-pabx";
  return fs::temp_directory_path() / "kx-pabx";
}

bool MakeKxHome(std::error_code& error) {
  namespace fs = std::filesystem;
  const fs::path dir = KxHomePath();
  error.clear();
  // An existing directory returns early, so its mode is left as it is.
  if (fs::is_directory(dir, error)) return true;
  error.clear();
  fs::create_directories(dir, error);
  // Covers create_directories succeeding while the path is still no directory.
  if (!error && !fs::is_directory(dir, error) && !error) error = std::make_error_code(std::errc::not_a_directory);
  if (error) return false;
  ::chmod(dir.c_str(), 0700);
  return true;
}

std::filesystem::path KxHome() {
  std::error_code ec;
  return MakeKxHome(ec) ? KxHomePath() : std::filesystem::path();
}

std::filesystem::path ProgramDir() {
  std::error_code ec;
  // /proc/self/exe exists on Linux; where it cannot be read, the working directory stands in.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : exe.parent_path();
}

}  // namespace kx
