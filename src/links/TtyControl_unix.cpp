// Speaks the kernel's termios2 interface directly (arbitrary rates need
// BOTHER), so this file must not see <termios.h>.
#include "TtyControl.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>

#include "Interrupted.h"

namespace kx {

static_assert(sizeof(termios2) <= sizeof(TtyState::driver));

namespace {

struct RateCode {
  uint32_t baud;
  unsigned code;
};

constexpr RateCode kRates[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

unsigned RateConstant(uint32_t baud) {
  for (const RateCode& r : kRates)
    if (r.baud == baud) return r.code;
  return BOTHER;
}

int Ioctl(int fd, unsigned long request, void* arg) {
  return RetryOnSignal([&] { return ::ioctl(fd, request, arg); }) == 0 ? 0 : errno;
}

}  // namespace

int TtyGetState(int fd, TtyState& state) {
  termios2 t{};
  if (int err = Ioctl(fd, TCGETS2, &t)) return err;
  std::memcpy(state.driver, &t, sizeof t);
  state.valid = true;
  state.line = TtyDecodeLine(state);
  return 0;
}

LineSettings TtyDecodeLine(const TtyState& state) {
  termios2 t{};
  std::memcpy(&t, state.driver, sizeof t);
  LineSettings line;
  line.baud = t.c_ospeed;
  switch (t.c_cflag & CSIZE) {
    case CS5: line.byteSize = 5; break;
    case CS6: line.byteSize = 6; break;
    case CS7: line.byteSize = 7; break;
    default: line.byteSize = 8; break;
  }
  if (!(t.c_cflag & PARENB))
    line.parity = 0;
  else if (t.c_cflag & CMSPAR)
    line.parity = (t.c_cflag & PARODD) ? 3 : 4;
  else
    line.parity = (t.c_cflag & PARODD) ? 1 : 2;
  line.stopBits = (t.c_cflag & CSTOPB) ? 2 : 0;
  return line;
}

int TtySetState(int fd, const TtyState& state) {
  if (!state.valid) return EINVAL;
  TtyState wanted = state;
  if (int err = TtyEncodeLine(wanted)) return err;
  termios2 t{};
  std::memcpy(&t, wanted.driver, sizeof t);
  return Ioctl(fd, TCSETS2, &t);
}

int TtyEncodeLine(TtyState& state) {
  const LineSettings& line = state.line;
  if (line.baud == 0 || line.stopBits == 1 || line.stopBits > 2 || line.parity > 4 || line.byteSize < 5 ||
      line.byteSize > 8)
    return EINVAL;

  termios2 t{};
  std::memcpy(&t, state.driver, sizeof t);

  // Raw, 8-bit clean line. Software flow control goes too: it is a terminal
  // default here and would swallow the bytes 0x11 and 0x13 of the exchange's
  // text. Hardware flow control stays as the driver reported it.
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | IMAXBEL | IXON | IXOFF | IXANY);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
  // With one byte minimum a read of an empty queue says EAGAIN (the
  // descriptor is non-blocking) and 0 means the line hung up.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;

  static constexpr unsigned kSize[] = {CS5, CS6, CS7, CS8};
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= kSize[line.byteSize - 5] | CREAD | CLOCAL;
  switch (line.parity) {
    case 1: t.c_cflag |= PARENB | PARODD; break;
    case 2: t.c_cflag |= PARENB; break;
    case 3: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 4: t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  if (line.stopBits == 2) t.c_cflag |= CSTOPB;
  t.c_cflag |= RateConstant(line.baud);
  t.c_ispeed = t.c_ospeed = line.baud;
  std::memcpy(state.driver, &t, sizeof t);
  return 0;
}

int TtyExclusive(int fd) { return Ioctl(fd, TIOCEXCL, nullptr); }

int TtyFlush(int fd) {
  return RetryOnSignal([&] { return ::ioctl(fd, TCFLSH, TCIOFLUSH); }) == 0 ? 0 : errno;
}

int TtyInQueue(int fd, int& count) {
  count = 0;
  return Ioctl(fd, TIOCINQ, &count);
}

}  // namespace kx
