/*
 * Saves KXPABX_HOME, creates a unique directory with mkdtemp and points the variable at it. The
 * destructor restores or unsets the variable and removes the directory tree.
 */
#include "TempHome.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace kx::test {

TempHome::TempHome() {
  if (const char* old = std::getenv("KXPABX_HOME")) {
    previous_ = old;
    hadPrevious_ = true;
  }
  std::string templ = (std::filesystem::temp_directory_path() / "kx-test-XXXXXX").string();
  // mkdtemp fills in the X's in place, so it writes into the string's own buffer.
  if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  dir_ = templ;
  ::setenv("KXPABX_HOME", dir_.c_str(), 1);
}

TempHome::~TempHome() {
  if (hadPrevious_)
    ::setenv("KXPABX_HOME", previous_.c_str(), 1);
  else
    ::unsetenv("KXPABX_HOME");
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(dir_, ec);
}

std::filesystem::path BinaryDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : exe.parent_path();
}

}  // namespace kx::test
