#pragma once
#include <filesystem>
#include <string>

namespace kx::test {

// A fresh settings directory for one test: KXPABX_HOME points at it while the
// object lives, and it is removed afterwards. On Windows the registry roots
// of the process are fresh keys too for that time.
class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::string previous_;
  bool hadPrevious_ = false;
  std::wstring sandbox_;  // Windows only
};

// Directory of the running test executable's build tree (for finding programs).
std::filesystem::path BinaryDir();

}  // namespace kx::test
