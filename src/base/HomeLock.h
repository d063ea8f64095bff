#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "UniqueFd.h"

namespace kx {

// The per-user directory made and held by this process alone: two programs
// on one directory would both load the pending lines and both upload them.
// The lock is a file "kx-pabx.lock" in the directory, locked while it is
// open and holding the owner's process id; it goes with the process,
// however that ends.
class HomeLock {
 public:
  // Makes KxHomePath() when missing and locks it. Null when either fails;
  // `why` then names the directory and the reason (or the other process).
  static std::unique_ptr<HomeLock> Take(std::string& why);
  // The same for any directory (made when missing).
  static std::unique_ptr<HomeLock> Take(const std::filesystem::path& dir, std::string& why);

  const std::filesystem::path& Directory() const { return dir_; }

 private:
  HomeLock(std::filesystem::path dir, UniqueFd fd) : dir_(std::move(dir)), fd_(std::move(fd)) {}

  std::filesystem::path dir_;
  UniqueFd fd_;
};

}  // namespace kx
