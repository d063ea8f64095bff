#pragma once
#include <cstdint>
#include <span>

namespace kx {

// One choice of a serial line parameter: what the operator sees and the
// value the port takes.
struct LineChoice {
  const char* text;
  uint32_t value;
};
using LineChoices = std::span<const LineChoice>;

// The line parameters offered to the operator, in the order the window's
// lists show them. Parity and stop bits carry the serial driver's codes
// (none/odd/even/mark/space = 0..4; one stop bit 0, two 2).
LineChoices BaudRateChoices();
LineChoices DataBitsChoices();
LineChoices ParityChoices();
LineChoices StopBitsChoices();

bool Offers(LineChoices choices, uint32_t value);

}  // namespace kx
