#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "CommWatch.h"
#include "LinkOwner.h"
#include "Port.h"
#include "TtyControl.h"
#include "UniqueFd.h"

namespace kx {

inline constexpr uint32_t kMaxDword = 0xFFFFFFFF;

// Driver time-outs in milliseconds, with the communications-port meaning:
// ReadIntervalTimeout kMaxDword plus a total time-out returns waiting bytes
// at once and otherwise waits up to the total for the full count.
struct CommTimeouts {
  uint32_t ReadIntervalTimeout = 0;
  uint32_t ReadTotalTimeoutMultiplier = 0;
  uint32_t ReadTotalTimeoutConstant = 0;
  uint32_t WriteTotalTimeoutMultiplier = 0;
  uint32_t WriteTotalTimeoutConstant = 0;
};

// A serial port opened exclusively, raw and non-blocking, with a watch
// thread that tells the owner when characters wait. Every call is made on
// the owner's thread.
class Serial : public Port {
 public:
  explicit Serial(LinkOwner* owner = nullptr);
  ~Serial() override;  // closes the port, and so stops the watch, if the owner has not

  // A name of the port list (COM1...) or a device path. Opens, takes the
  // port exclusively and sets 9600 8N1 and the default time-outs.
  bool Open(const std::string& name) override;
  bool Close() override;
  bool Flush();
  bool GetProtocol();
  bool SetProtocol() override;
  bool GetTimeOut();
  bool SetTimeOut();
  std::string Read(uint32_t count = 1);
  std::string ReadAll();
  std::size_t Write(std::string_view data) override;
  bool EnableEvents(uint32_t eventMask);
  bool DisableEvents();

  // Line settings; a setter yields the value in force afterwards and ignores
  // values outside its domain. They reach the driver at SetProtocol.
  uint32_t Baud() const { return state_.line.baud; }
  uint32_t Baud(uint32_t value);
  uint32_t ByteSize() const { return state_.line.byteSize; }
  uint32_t ByteSize(uint32_t value);
  uint32_t Parity() const { return state_.line.parity; }
  uint32_t Parity(uint32_t value);
  uint32_t StopBits() const { return state_.line.stopBits; }
  uint32_t StopBits(uint32_t value);

  // Time-outs; they reach the driver at SetTimeOut.
  uint32_t ReadIntervalTimeout() const { return timeouts_.ReadIntervalTimeout; }
  uint32_t ReadIntervalTimeout(uint32_t v) { return timeouts_.ReadIntervalTimeout = v; }
  uint32_t ReadTimeoutMultiplier() const { return timeouts_.ReadTotalTimeoutMultiplier; }
  uint32_t ReadTimeoutMultiplier(uint32_t v) { return timeouts_.ReadTotalTimeoutMultiplier = v; }
  uint32_t ReadTimeoutConstant() const { return timeouts_.ReadTotalTimeoutConstant; }
  uint32_t ReadTimeoutConstant(uint32_t v) { return timeouts_.ReadTotalTimeoutConstant = v; }
  uint32_t WriteTimeoutMultiplier() const { return timeouts_.WriteTotalTimeoutMultiplier; }
  uint32_t WriteTimeoutMultiplier(uint32_t v) { return timeouts_.WriteTotalTimeoutMultiplier = v; }
  uint32_t WriteTimeoutConstant() const { return timeouts_.WriteTotalTimeoutConstant; }
  uint32_t WriteTimeoutConstant(uint32_t v) { return timeouts_.WriteTotalTimeoutConstant = v; }

  // Kept for the port's interface; a POSIX driver sizes its own queues.
  uint16_t ReceiveBufferSize() const { return receiveBufferSize_; }
  uint16_t ReceiveBufferSize(uint16_t v) { return receiveBufferSize_ = v; }
  uint16_t TransmitBufferSize() const { return transmitBufferSize_; }
  uint16_t TransmitBufferSize(uint16_t v) { return transmitBufferSize_ = v; }

  bool IsOpen() const { return lIsOpen_; }
  uint32_t ReceiverPending() const;  // bytes waiting in the driver; 0 when not open
  bool EventsEnabled() const { return lEventsEnabled_; }
  bool WatchRunning() const { return lEventsEnabled_ && watch_->lDone.load() == 0; }
  const std::string& DevicePath() const { return devicePath_; }

 private:
  struct ReadResult {
    std::string data;
    bool failed = false;
  };
  ReadResult ReadBlock(uint32_t count);
  // 0, or the system's error number when the watch cannot be armed.
  int ArmWatch(uint32_t eventMask);
  void NoteRead();  // tells the watch thread that the owner has read
  void StopWatch();

  UniqueFd hComm_;
  bool lEventsEnabled_ = false;
  std::unique_ptr<CommWatchInfo> watch_;
  std::thread watchThread_;
  TtyState state_;
  CommTimeouts timeouts_;  // as edited
  CommTimeouts applied_;   // as in force for Read and Write
  LinkOwner* hOwner_;
  uint16_t transmitBufferSize_ = 4096;
  uint16_t receiveBufferSize_ = 4096;
  bool lIsOpen_ = false;
  std::string devicePath_;
};

}  // namespace kx
