#include "DevicePath.h"

#include <string_view>

namespace kx {

namespace {

// COMn and LPTn through the device namespace, which also reaches the
// ports numbered 10 and up.
std::string Mapped(const std::string& name, std::string_view prefix) {
  const unsigned long n = PortNumber(name, prefix);
  if (n == 0) return name;
  return "\\\\.\\" + std::string(prefix) + std::to_string(n);
}

}  // namespace

std::string SerialDevicePath(const std::string& name) { return Mapped(name, "COM"); }
std::string ParallelDevicePath(const std::string& name) { return Mapped(name, "LPT"); }

}  // namespace kx
