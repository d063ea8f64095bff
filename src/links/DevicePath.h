#pragma once
#include <string>
#include <string_view>

namespace kx {

// Port names as the operator picks them, turned into device paths:
// COMn is /dev/ttyS(n-1) and LPTn /dev/lp(n-1) on Linux, \\.\COMn and
// \\.\LPTn on Windows, letter case ignored; any
// other name is already a path.
std::string SerialDevicePath(const std::string& name);
std::string ParallelDevicePath(const std::string& name);

// Number n >= 1 of a name "<prefix>n" (prefix in capitals, the name in any
// case), or 0 when the name is not of that form.
unsigned long PortNumber(const std::string& name, std::string_view prefix);

}  // namespace kx
