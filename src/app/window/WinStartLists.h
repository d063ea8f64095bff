#pragma once
#include <string>
#include <vector>

namespace kx {

// The names of the port list: COM1 to COM20 (COMn is /dev/ttyS(n-1)), then
// the serial devices present under `devRoot` (ttyUSB*, ttyACM*, serial/by-id/*),
// then `storedPort` when it names an existing device not listed yet, so a
// USB adapter or a pseudo-terminal can be chosen.
std::vector<std::string> PortNames(const std::string& storedPort, const std::string& devRoot = "/dev");

}  // namespace kx
