#pragma once
#include <string>

namespace kx {

// Port names as the operator picks them, turned into device paths:
// COMn is /dev/ttyS(n-1) and LPTn /dev/lp(n-1) on Linux, \\.\COMn and
// \\.\LPTn on Windows, letter case ignored; any
// other name is already a path.
std::string SerialDevicePath(const std::string& name);
std::string ParallelDevicePath(const std::string& name);

}  // namespace kx
