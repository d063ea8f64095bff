// A communications port through CreateFileA on \\.\COMn with overlapped
// I/O; the driver applies the time-outs itself. Error numbers are the
// system's (GetLastError).
#include "Serial.h"

#include <windows.h>

#include <system_error>

#include "DevicePath.h"
#include "Messages.h"

namespace kx {

namespace {


HANDLE Handle(const UniqueFd& fd) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd.get())); }

int LastError() {
  const DWORD err = ::GetLastError();
  return err ? static_cast<int>(err) : ERROR_GEN_FAILURE;
}

// One overlapped transfer, waited for to its end (the time-outs bound it).
struct Transfer {
  OVERLAPPED ov{};
  Transfer() { ov.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr); }
  ~Transfer() {
    if (ov.hEvent) ::CloseHandle(ov.hEvent);
  }
  // 0 or the error; `started` tells whether the call itself was taken.
  int Finish(HANDLE port, BOOL ok, DWORD& done, bool& started) {
    started = true;
    if (ok) return ::GetOverlappedResult(port, &ov, &done, TRUE) ? 0 : LastError();
    const int err = LastError();
    if (err != ERROR_IO_PENDING) {
      started = false;
      return err;
    }
    return ::GetOverlappedResult(port, &ov, &done, TRUE) ? 0 : LastError();
  }
};

}  // namespace

Serial::Serial(LinkOwner* owner) : watch_(std::make_unique<CommWatchInfo>()), hOwner_(owner) {}

Serial::~Serial() {
  if (hComm_) Close();
  StopWatch();
}

bool Serial::Open(const std::string& name) {
  if (hComm_) {
    Fail("CreateFile failed in Open.", ERROR_BUSY);
    return false;
  }
  devicePath_ = SerialDevicePath(name);
  // No sharing: a second holder, in this process or another, fails here.
  const HANDLE h = ::CreateFileA(devicePath_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OVERLAPPED, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    Fail("CreateFile failed in Open.", LastError());
    return lIsOpen_ = false;
  }
  hComm_.reset(static_cast<int>(reinterpret_cast<intptr_t>(h)));

  if (!::SetupComm(h, receiveBufferSize_, transmitBufferSize_)) {
    Fail("SetupComm failed in Open.", LastError());
    return lIsOpen_ = false;
  }
  if (!Flush()) return lIsOpen_ = false;

  timeouts_ = {kMaxDword, 500, 1000, 0, 1000};
  if (!SetTimeOut()) return lIsOpen_ = false;
  if (!GetProtocol()) return lIsOpen_ = false;
  Baud(9600);
  Parity(0);
  ByteSize(8);
  StopBits(0);
  return lIsOpen_ = SetProtocol();
}

bool Serial::GetTimeOut() {
  if (!hComm_) return false;
  COMMTIMEOUTS t{};
  if (!::GetCommTimeouts(Handle(hComm_), &t)) {
    Fail("GetCommTimeouts failed in GetTimeOut.", LastError());
    return false;
  }
  timeouts_ = {t.ReadIntervalTimeout, t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant,
               t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant};
  applied_ = timeouts_;
  return true;
}

bool Serial::SetTimeOut() {
  if (!hComm_) return false;
  COMMTIMEOUTS t{timeouts_.ReadIntervalTimeout, timeouts_.ReadTotalTimeoutMultiplier,
                 timeouts_.ReadTotalTimeoutConstant, timeouts_.WriteTotalTimeoutMultiplier,
                 timeouts_.WriteTotalTimeoutConstant};
  if (!::SetCommTimeouts(Handle(hComm_), &t)) {
    Fail("SetCommTimeouts failed in SetTimeOut.", LastError());
    return false;
  }
  applied_ = timeouts_;
  return true;
}

uint32_t Serial::ReceiverPending() const {
  if (!hComm_) return 0;
  int count = 0;
  return TtyInQueue(hComm_.get(), count) == 0 && count > 0 ? static_cast<uint32_t>(count) : 0;
}

Serial::ReadResult Serial::ReadBlock(uint32_t count) {
  ReadResult r;
  if (count == 0 || !hComm_) return r;
  // An interval time-out of kMaxDword hands over what waits at once, as on
  // Linux; the driver would wait up to the total time-out (16 s for 30
  // bytes) for the rest of the count, with the owner's thread blocked.
  if (applied_.ReadIntervalTimeout == kMaxDword) {
    const uint32_t waiting = ReceiverPending();
    if (waiting > 0 && waiting < count) count = waiting;
  }
  r.data.resize(count);
  Transfer t;
  DWORD done = 0;
  bool started = false;
  const BOOL ok = ::ReadFile(Handle(hComm_), r.data.data(), count, nullptr, &t.ov);
  const int err = t.Finish(Handle(hComm_), ok, done, started);
  // A time-out that ran out ends the read with what came (Wine reports it
  // as ERROR_TIMEOUT, Windows as success).
  if (err && err != ERROR_TIMEOUT && err != WAIT_TIMEOUT) {
    Fail(started ? "ReadFile failed in Serial:ReadCommBlock(1)." : "ReadFile failed in Serial:ReadCommBlock(2).", err);
    r.failed = true;
  }
  r.data.resize(done);
  return r;
}

std::string Serial::Read(uint32_t count) {
  if (count == 0) return {};
  ReadResult r = ReadBlock(count);
  NoteRead();
  return std::move(r.data);
}

std::string Serial::ReadAll() {
  // What waits in the driver, without waiting for more.
  std::string all;
  for (;;) {
    const uint32_t waiting = ReceiverPending();
    if (waiting == 0) break;
    ReadResult r = ReadBlock(waiting);
    all += r.data;
    if (r.failed || r.data.empty()) break;
  }
  NoteRead();
  return all;
}

std::size_t Serial::Write(std::string_view data) {
  if (!hComm_) {
    Fail("WriteFile failed in Serial:Write.", ERROR_INVALID_HANDLE);
    return 0;
  }
  if (data.empty()) return 0;
  Transfer t;
  DWORD done = 0;
  bool started = false;
  const BOOL ok = ::WriteFile(Handle(hComm_), data.data(), static_cast<DWORD>(data.size()), nullptr, &t.ov);
  const int err = t.Finish(Handle(hComm_), ok, done, started);
  if (err && !started) {
    Fail("WriteFile failed in Serial:Write.", err);
    return 0;
  }
  // The write time-outs end a write the line cannot take in time.
  if (done != data.size()) Fail("Error writing to device.", err ? err : static_cast<int>(ERROR_TIMEOUT));
  return done;
}

int Serial::ArmWatch(uint32_t eventMask) {
  if (!hComm_) return static_cast<int>(ERROR_INVALID_HANDLE);
  return ::SetCommMask(Handle(hComm_), eventMask) ? 0 : LastError();
}

}  // namespace kx
