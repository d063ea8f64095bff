/*
 * Makes the default settings directory, then locks it through the directory overload of Take.
 */
#include "HomeLock.h"

#include "Paths.h"

namespace kx {

std::unique_ptr<HomeLock> HomeLock::Take(std::string& why) {
  std::error_code ec;
  if (!MakeKxHome(ec)) {
    why = "cannot make the settings directory " + KxHomePath().string() + ": " + ec.message();
    return nullptr;
  }
  return Take(KxHomePath(), why);
}

}  // namespace kx
