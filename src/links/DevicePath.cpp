/*
 * Turns a port name of the form prefix plus digits, in any letter case, into its number, so that
 * the platform files can map the name to a device path.
 */
#include "DevicePath.h"

#include <cctype>

namespace kx {

unsigned long PortNumber(const std::string& name, std::string_view prefix) {
  // A name made of the prefix alone gives 0, as does one with more than six digits. Capping the
  // digits keeps n below 1000000, so it cannot overflow.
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

}  // namespace kx
