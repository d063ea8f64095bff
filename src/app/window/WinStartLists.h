#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kx {

// One item of a settings list: what the operator sees, and its value.
struct ListItem {
  const char* text;
  uint32_t value;
};

// The line parameters the serial link takes. Parity and stop bits carry the
// serial driver's codes (no/odd/even/mark/space = 0..4; one stop bit 0, two 2).
const std::vector<ListItem>& BaudRateItems();
const std::vector<ListItem>& DataBitsItems();
const std::vector<ListItem>& ParityItems();
const std::vector<ListItem>& StopBitsItems();

// The names of the port list: COM1 to COM20 (COMn is /dev/ttyS(n-1)), then
// the serial devices present under `devRoot` (ttyUSB*, ttyACM*, serial/by-id/*),
// then `storedPort` when it names an existing device not listed yet, so a
// USB adapter or a pseudo-terminal can be chosen.
std::vector<std::string> PortNames(const std::string& storedPort, const std::string& devRoot = "/dev");

}  // namespace kx
