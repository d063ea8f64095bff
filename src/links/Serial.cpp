// The line settings as the operator edits them, the same on every system.
#include "Serial.h"

#include "LineParameters.h"

namespace kx {

uint32_t Serial::Baud(uint32_t value) {
  if (Offers(BaudRateChoices(), value)) state_.line.baud = value;
  return state_.line.baud;
}

uint32_t Serial::ByteSize(uint32_t value) {
  if (Offers(DataBitsChoices(), value)) state_.line.byteSize = static_cast<uint8_t>(value);
  return state_.line.byteSize;
}

uint32_t Serial::Parity(uint32_t value) {
  if (value <= 4) state_.line.parity = static_cast<uint8_t>(value);
  return state_.line.parity;
}

uint32_t Serial::StopBits(uint32_t value) {
  if (value <= 2) state_.line.stopBits = static_cast<uint8_t>(value);
  return state_.line.stopBits;
}

}  // namespace kx
