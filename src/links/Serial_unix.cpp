/*
 * Puts the POSIX side of Serial in place: the device is opened raw and non-blocking, then locked
 * with flock so a second holder fails. SetTimeOut only stores the time-outs in applied_, and
 * ReadBlock enforces them itself with a read-then-poll loop. Open runs a fixed order: path, open,
 * lock, TtyExclusive, flush, default time-outs, reading the line state, 9600 8N1, SetProtocol.
 * Writes go through WriteDevice with a wait bounded by one second. ArmWatch has no events to arm
 * and only checks that the port is open.
 */
#include "Serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <system_error>

#include "DevicePath.h"
#include "FdWait.h"
#include "Interrupted.h"
#include "LineParameters.h"
#include "Messages.h"

namespace kx {

namespace {

// Upper bound on a write's wait; the write time-outs can shorten it but never lengthen it.
constexpr std::chrono::milliseconds kWriteWaitLimit{1000};

int OpenDevice(const std::string& path) {
  // O_NOCTTY keeps the device from becoming a controlling terminal; O_NONBLOCK lets reads return
  // EAGAIN so that ReadBlock does the waiting with poll.
  return RetryOnSignal([&] { return ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); });
}

// A second holder, in this process or another, fails here.
int LockExclusive(int fd) {
  // LOCK_NB makes a held lock fail at once with errno rather than wait.
  return RetryOnSignal([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0 ? 0 : errno;
}

}  // namespace

Serial::Serial(LinkOwner* owner) : watch_(std::make_unique<CommWatchInfo>()), hOwner_(owner) {}

Serial::~Serial() {
  if (hComm_) Close();
  // This catches a thread still running after a failed Close, or one left when the port was never
  // open.
  StopWatch();
}

bool Serial::Open(const std::string& name) {
  if (hComm_) {
    // This object holds the device already; a second open of it would be
    // refused by the device's exclusivity anyway.
    Fail("CreateFile failed in Open.", EBUSY);
    return false;
  }
  devicePath_ = SerialDevicePath(name);
  UniqueFd fd(OpenDevice(devicePath_));
  if (!fd) {
    Fail("CreateFile failed in Open.", errno);
    return lIsOpen_ = false;
  }
  if (int err = LockExclusive(fd.get())) {
    Fail("CreateFile failed in Open.", err);
    return lIsOpen_ = false;
  }
  // From here hComm_ holds the descriptor, so a later failure returns with the device held and
  // locked but lIsOpen_ false; Close or the destructor releases it.
  hComm_ = std::move(fd);

  if (int err = TtyExclusive(hComm_.get())) {
    Fail("SetupComm failed in Open.", err);
    return lIsOpen_ = false;
  }
  if (!Flush()) return lIsOpen_ = false;

  // The defaults return waiting bytes at once; otherwise Read(4) waits up to 500 * 4 + 1000 = 3000
  // ms, and writes wait up to 1000 ms.
  timeouts_ = {kMaxDword, 500, 1000, 0, 1000};
  if (!SetTimeOut()) return lIsOpen_ = false;
  // The driver's state is read first, so only the four line settings below change in it.
  if (!GetProtocol()) return lIsOpen_ = false;
  Baud(9600);
  Parity(0);
  ByteSize(8);
  StopBits(0);
  return lIsOpen_ = SetProtocol();
}

bool Serial::GetTimeOut() {
  if (!hComm_) return false;
  // The driver is not asked; this restores the time-outs last applied by SetTimeOut.
  timeouts_ = applied_;
  return true;
}

bool Serial::SetTimeOut() {
  if (!hComm_) return false;
  applied_ = timeouts_;
  return true;
}

uint32_t Serial::ReceiverPending() const {
  if (!hComm_) return 0;
  int count = 0;
  // A failed query or a negative count gives 0.
  return TtyInQueue(hComm_.get(), count) == 0 && count > 0 ? static_cast<uint32_t>(count) : 0;
}

Serial::ReadResult Serial::ReadBlock(uint32_t count) {
  ReadResult r;
  if (count == 0) return r;
  const int fd = hComm_.get();
  const CommTimeouts& t = applied_;
  // With the defaults, Read(4) with 2 bytes waiting returns those 2 at once. With nothing waiting,
  // it polls and then, having waited, keeps collecting until all 4 came or 3000 ms passed.
  const bool returnWaiting = t.ReadIntervalTimeout == kMaxDword;
  // The product is widened to 64 bits so that a large multiplier times the count cannot wrap; a
  // total of 0 means no deadline.
  const uint64_t total = uint64_t{t.ReadTotalTimeoutMultiplier} * count + t.ReadTotalTimeoutConstant;
  const auto deadline = total > 0 ? DeadlineAfter(std::chrono::milliseconds(total)) : kNoDeadline;
  // The interval time-out runs only once a byte has come, counted from the latest byte.
  const bool useInterval = !returnWaiting && t.ReadIntervalTimeout > 0;
  auto lastByte = SteadyClock::now();
  bool waited = false;
  short lastEvents = 0;  // of the last wait
  char buf[4096];

  for (;;) {
    // Take what waits, up to the count.
    bool ended = false;
    while (r.data.size() < count) {
      const std::size_t want = std::min<std::size_t>(count - r.data.size(), sizeof buf);
      const ssize_t n = RetryOnSignal([&] { return ::read(fd, buf, want); });
      if (n > 0) {
        r.data.append(buf, static_cast<std::size_t>(n));
        lastByte = SteadyClock::now();
        continue;
      }
      // EAGAIN is taken as "nothing yet" only if the last poll flagged no hang-up or error; a read
      // of 0 or a flagged EAGAIN becomes EIO below.
      if (n < 0 && errno == EAGAIN && !(lastEvents & (POLLHUP | POLLERR | POLLNVAL))) break;
      // A line that reports a fault yet gives nothing, or the end of data
      // (the line hung up), fails like a broken device.
      const int err = n < 0 && errno != EAGAIN ? errno : EIO;
      // Message (1) follows a wait, and (2) comes before any wait.
      Fail(waited ? "ReadFile failed in Serial:ReadCommBlock(1)." : "ReadFile failed in Serial:ReadCommBlock(2).", err);
      r.failed = true;
      ended = true;
      break;
    }
    if (ended || r.data.size() >= count) break;
    if (returnWaiting && (total == 0 || (!waited && !r.data.empty()))) break;

    auto until = deadline;
    if (useInterval && !r.data.empty())
      until = std::min(until, lastByte + std::chrono::milliseconds(t.ReadIntervalTimeout));
    // Here -1 means no cancel descriptor; lastEvents keeps the poll's returned events for the
    // check above.
    const WaitResult w = WaitFd(fd, POLLIN, -1, until, &lastEvents);
    // A time-out ends the read with whatever came, not as a failure.
    if (w == WaitResult::Timeout) break;
    if (w == WaitResult::Error) {
      Fail("ReadFile failed in Serial:ReadCommBlock(1).", errno);
      r.failed = true;
      break;
    }
    waited = true;
  }
  return r;
}

std::string Serial::Read(uint32_t count) {
  if (count == 0) return {};
  ReadResult r = ReadBlock(count);
  NoteRead();
  return std::move(r.data);
}

std::string Serial::ReadAll() {
  std::string all;
  for (;;) {
    ReadResult r = ReadBlock(1);
    // Each one-byte block waits up to the total time-out when nothing waits, so with the defaults
    // ReadAll ends after 1500 ms of silence; a failing block's bytes are still kept.
    if (r.data.empty()) break;
    all += r.data;
    if (r.failed) break;
  }
  NoteRead();
  return all;
}

std::size_t Serial::Write(std::string_view data) {
  // The write time-outs bound the wait, within the port's one second.
  const uint64_t total = uint64_t{applied_.WriteTotalTimeoutMultiplier} * data.size() +
                         applied_.WriteTotalTimeoutConstant;
  auto bound = kWriteWaitLimit;
  // Ten bytes with the defaults give 0 * 10 + 1000 = 1000 ms, so the limit stays; a constant of
  // 200 gives 200 ms, and a total of 0 keeps 1000 ms.
  if (total > 0 && total < static_cast<uint64_t>(bound.count())) bound = std::chrono::milliseconds(total);
  return WriteDevice(hComm_.get(), data, bound, "WriteFile failed in Serial:Write.");
}

// Nothing to watch: the watch cannot be armed.
int Serial::ArmWatch(uint32_t /*eventMask*/) { return hComm_ ? 0 : EBADF; }

}  // namespace kx
