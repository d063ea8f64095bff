#include "DevicePath.h"

#include <cctype>
#include <string_view>

namespace kx {

namespace {

// Number n >= 1 of a name "<prefix>n", or 0 when the name is not of that form.
unsigned long PortNumber(const std::string& name, std::string_view prefix) {
  if (name.size() <= prefix.size() || name.size() > prefix.size() + 6) return 0;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != prefix[i]) return 0;
  unsigned long n = 0;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
    n = n * 10 + static_cast<unsigned long>(name[i] - '0');
  }
  return n;
}

std::string Mapped(const std::string& name, std::string_view prefix, std::string_view dir) {
  const unsigned long n = PortNumber(name, prefix);
  if (n == 0) return name;
  return std::string(dir) + std::to_string(n - 1);
}

}  // namespace

std::string SerialDevicePath(const std::string& name) { return Mapped(name, "COM", "/dev/ttyS"); }
std::string ParallelDevicePath(const std::string& name) { return Mapped(name, "LPT", "/dev/lp"); }

}  // namespace kx
