// The line settings on a communications port: its DCB, kept whole in
// TtyState::driver. Results are the system's error numbers (GetLastError).
#include "TtyControl.h"

#include <windows.h>

#include <cstring>

namespace kx {

static_assert(sizeof(DCB) <= sizeof(TtyState::driver));

namespace {

HANDLE Handle(int fd) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd)); }

int LastError() {
  const DWORD err = ::GetLastError();
  return err ? static_cast<int>(err) : ERROR_GEN_FAILURE;
}

}  // namespace

int TtyGetState(int fd, TtyState& state) {
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!::GetCommState(Handle(fd), &dcb)) return LastError();
  std::memcpy(state.driver, &dcb, sizeof dcb);
  state.valid = true;
  state.line = TtyDecodeLine(state);
  return 0;
}

LineSettings TtyDecodeLine(const TtyState& state) {
  DCB dcb{};
  std::memcpy(&dcb, state.driver, sizeof dcb);
  LineSettings line;
  line.baud = dcb.BaudRate;
  line.byteSize = dcb.ByteSize;
  line.parity = dcb.Parity;  // NOPARITY..SPACEPARITY are 0..4, as here
  line.stopBits = dcb.StopBits;  // ONESTOPBIT 0, ONE5STOPBITS 1, TWOSTOPBITS 2
  return line;
}

int TtyEncodeLine(TtyState& state) {
  const LineSettings& line = state.line;
  if (line.baud == 0 || line.stopBits > 2 || line.parity > 4 || line.byteSize < 5 || line.byteSize > 8)
    return ERROR_INVALID_PARAMETER;
  DCB dcb{};
  std::memcpy(&dcb, state.driver, sizeof dcb);
  dcb.DCBlength = sizeof dcb;
  dcb.BaudRate = line.baud;
  dcb.ByteSize = line.byteSize;
  dcb.Parity = line.parity;
  dcb.StopBits = line.stopBits;
  // Every byte as it came, NUL and the XON/XOFF characters too; hardware
  // flow control stays as the driver had it.
  dcb.fBinary = TRUE;
  dcb.fParity = line.parity != NOPARITY;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fNull = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fAbortOnError = FALSE;
  std::memcpy(state.driver, &dcb, sizeof dcb);
  return 0;
}

int TtySetState(int fd, const TtyState& state) {
  if (!state.valid) return ERROR_INVALID_PARAMETER;
  TtyState wanted = state;
  if (int err = TtyEncodeLine(wanted)) return err;
  DCB dcb{};
  std::memcpy(&dcb, wanted.driver, sizeof dcb);
  return ::SetCommState(Handle(fd), &dcb) ? 0 : LastError();
}

// The port is opened without sharing, which makes it exclusive already.
int TtyExclusive(int /*fd*/) { return 0; }

int TtyFlush(int fd) {
  return ::PurgeComm(Handle(fd), PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR) ? 0 : LastError();
}

int TtyInQueue(int fd, int& count) {
  count = 0;
  DWORD errors = 0;
  COMSTAT stat{};
  if (!::ClearCommError(Handle(fd), &errors, &stat)) return LastError();
  count = static_cast<int>(stat.cbInQue);
  return 0;
}

}  // namespace kx
