/*
 * Maps COMn and LPTn names to Linux device nodes numbered from zero. Any other name passes through
 * unchanged as a path.
 */
#include "DevicePath.h"

#include <string_view>

namespace kx {

namespace {

std::string Mapped(const std::string& name, std::string_view prefix, std::string_view dir) {
  const unsigned long n = PortNumber(name, prefix);
  if (n == 0) return name;
  // COM1 becomes /dev/ttyS0. A zero n returned above, so n is at least 1 here and n - 1 never
  // wraps.
  return std::string(dir) + std::to_string(n - 1);
}

}  // namespace

std::string SerialDevicePath(const std::string& name) { return Mapped(name, "COM", "/dev/ttyS"); }
std::string ParallelDevicePath(const std::string& name) { return Mapped(name, "LPT", "/dev/lp"); }

}  // namespace kx
