#pragma once
#include <cstdint>

namespace kx {

// The four line settings in the exchange-facing codes: parity 0 none,
// 1 odd, 2 even, 3 mark, 4 space; stop bits 0 one, 1 one and a half, 2 two.
struct LineSettings {
  uint32_t baud = 0;
  uint8_t byteSize = 0;
  uint8_t parity = 0;
  uint8_t stopBits = 0;
};

// What the driver reported, kept whole so that applying the line settings
// leaves flow control and everything else as the driver had it.
struct TtyState {
  LineSettings line;
  alignas(8) unsigned char driver[64] = {};
  bool valid = false;
};

// Each returns 0 or the errno of the failed request.
int TtyGetState(int fd, TtyState& state);
// Applies `state.line` and makes the line raw (8-bit clean, no echo, no
// line editing, no translation, no XON/XOFF), as a communications port
// always is; hardware flow control is left as it was. Rates
// without a standard constant go through the driver's arbitrary-rate request.
// EINVAL for settings a POSIX line cannot take (one and a half stop bits),
// and for a state never read from the driver.
int TtySetState(int fd, const TtyState& state);
int TtyExclusive(int fd);

// The translation between the line settings and the driver's record, on
// its own (a pseudo-terminal keeps only the rate and the stop bits, so the
// rest cannot be read back from one).
int TtyEncodeLine(TtyState& state);  // into state.driver; 0 or EINVAL
LineSettings TtyDecodeLine(const TtyState& state);
int TtyFlush(int fd);  // discards both directions
int TtyInQueue(int fd, int& count);

}  // namespace kx
